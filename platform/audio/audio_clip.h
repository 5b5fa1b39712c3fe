#pragma once
// AudioClip: a sound file (WAV or Ogg Vorbis) decoded for the mixer. Scene fields hold it as
// AssetRef<AudioClip>, so it is read the first time a source uses it.
#include <memory>
#include <string>

struct Mix_Chunk;

namespace platform {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
  public:
    /// The asset loader's entry: the clip, or null with `error` saying what is wrong.
    /// One file read through several fields is decoded once.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& fullPath, std::string& error);
    /// For code that names a file itself: logs "[audio] cannot load <path>: ..." on failure.
    static std::shared_ptr<AudioClip> Load(const std::string& path);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Path() const { return path_; }
    /// Seconds, as decoded for the open device, or read from the file's headers without one.
    double Length() const { return length_; }

    /// The decoded samples for the open device, decoding on first need; null without a device
    /// or when the file does not decode (logged once).
    Mix_Chunk* Chunk();

    /// Frees every clip's decoded samples; the device calls it before it closes, so no chunk
    /// outlives the mixer it was made for.
    static void ReleaseAllChunks();

  private:
    explicit AudioClip(std::string path) : path_(std::move(path)) {}
    bool Decode(const std::string& bytes, std::string& error);

    struct ChunkFree {
        void operator()(Mix_Chunk* c) const;
    };
    std::string path_;
    double length_ = 0;
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk_;
    bool decodeFailed_ = false;  // for the device open now; cleared when it closes
};

}  // namespace platform
