#pragma once
// AudioClip: a sound file (WAV or Ogg Vorbis) decoded for the mixer. Scene fields hold it as
// AssetRef<AudioClip>, so it is read the first time a source uses it. A long file (a music
// track) is decoded on a worker thread when it is played, so starting one never holds up a
// frame: its length is known at once from the file's headers, and a sound started meanwhile
// begins when the samples are ready. Its samples are freed once nothing plays it.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

struct Mix_Chunk;

namespace platform {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
  public:
    /// The asset loader's entry: the clip, or a failure saying what is wrong.
    /// One file read through several fields is decoded once.
    static Result<std::shared_ptr<AudioClip>> LoadAsset(const std::string& fullPath);
    /// For code that names a file itself: logs "[audio] cannot load <path>: ..." on failure.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Path() const { return path_; }
    /// Seconds, as decoded for the open device, or read from the file's headers without one.
    double Length() const { return length_; }

    /// The decoded samples for the open device, decoding on first need (and waiting for a
    /// decode under way); null without a device or when the file does not decode (logged once).
    Mix_Chunk* Chunk();
    /// True while the worker thread is still decoding; Chunk() would wait.
    bool Decoding() const;
    /// A long clip's samples are made on a worker when it is about to play, and let go when
    /// nothing plays it (a music track is megabytes once decoded). Starts that decode when
    /// needed; true while it runs.
    bool PrepareToPlay();
    /// Whether the decoded samples are held now.
    bool HoldsSamples() const { return chunk_ != nullptr; }
    /// Frees the samples of every long clip whose chunk is not in `playing`.
    static void ReleaseUnplayed(const std::vector<const Mix_Chunk*>& playing);

    /// Files at least this large decode on a worker thread (about 6 s of 22 kHz mono sound).
    static constexpr size_t kBackgroundDecodeBytes = 256 * 1024;

    /// Frees every clip's decoded samples; the device calls it before it closes, so no chunk
    /// outlives the mixer it was made for.
    static void ReleaseAllChunks();

  private:
    explicit AudioClip(std::string path) : path_(std::move(path)) {}
    Result<> Decode(const std::string& bytes);
    // Takes the worker's result once it is done (waiting for it), logging a failure.
    void FinishBackgroundDecode();

    struct ChunkFree {
        void operator()(Mix_Chunk* c) const;
    };
    std::string path_;
    double length_ = 0;
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk_;
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    std::future<Decoded> pending_;  // valid while a worker decodes
    bool decodeFailed_ = false;     // for the device open now; cleared when it closes
    bool long_ = false;             // decoded on a worker when played, freed when not
};

}  // namespace platform
