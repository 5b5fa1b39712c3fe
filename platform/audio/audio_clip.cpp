#include "platform/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/clip_probe.h"
#include "platform/core/log.h"
#include "platform/storage/paths.h"
#include "platform/web/web.h"

namespace platform {

namespace {

// Every clip alive, so the device can take their chunks back before it closes.
std::vector<AudioClip*>& LiveClips() {
    static std::vector<AudioClip*> clips;
    return clips;
}

// Clips by full path: fields naming the same file share one decoded sound.
std::map<std::string, std::weak_ptr<AudioClip>>& ClipCache() {
    static std::map<std::string, std::weak_ptr<AudioClip>> cache;
    return cache;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    // Regular files only: a FIFO under a clip's name must not stall the game.
    return ReadWholeFile(path, out, &error);
}

}  // namespace

void AudioClip::ChunkFree::operator()(Mix_Chunk* c) const {
    Mix_FreeChunk(c);
}

AudioClip::~AudioClip() {
    std::erase(LiveClips(), this);
    // The device is still open (closing it takes every decode back first).
    if (pending_.valid())
        if (Mix_Chunk* late = pending_.get().chunk) Mix_FreeChunk(late);
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& fullPath, std::string& error) {
    auto& cache = ClipCache();
    std::erase_if(cache, [](auto& entry) { return entry.second.expired(); });
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second.lock();

    std::string bytes;
    if (!ReadFile(fullPath, bytes, error)) return nullptr;
    // Not make_shared: the constructor is private.
    std::shared_ptr<AudioClip> clip(new AudioClip(fullPath));
    LiveClips().push_back(clip.get());
    if (Audio::DeviceFormat() && bytes.size() < kBackgroundDecodeBytes) {
        if (!clip->Decode(bytes, error)) return nullptr;
    } else {
        // Without a device the headers say how long the clip lasts; a long clip's headers
        // also vouch for the file while the worker decodes it.
        if (!ProbeSoundLength(bytes, clip->length_, error)) return nullptr;
        if (Audio::DeviceFormat()) clip->StartBackgroundDecode(std::move(bytes));
    }
    cache[fullPath] = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::string error;
    auto clip = LoadAsset(path, error);
    if (!clip) Log::Error("[audio] cannot load " + path + ": " + error);
    return clip;
}

namespace {
// Decodes into the open device's format; null with `error` set on failure. Safe on a worker
// thread: it reads the device format and works on its own buffers only.
Mix_Chunk* DecodeChunk(const std::string& bytes, std::string& error) {
    if (bytes.empty()) return error = "the file is empty", nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) error = std::string("cannot decode the sound: ") + Mix_GetError();
    return chunk;
}
}  // namespace

bool AudioClip::Decode(const std::string& bytes, std::string& error) {
    const AudioFormat* format = Audio::DeviceFormat();
    if (!format) return error = "no audio device is open", false;
    Mix_Chunk* chunk = DecodeChunk(bytes, error);
    if (!chunk) return false;
    chunk_.reset(chunk);
    length_ = chunk->alen / format->BytesPerSecond();
    return true;
}

void AudioClip::StartBackgroundDecode(std::string bytes) {
    // Without worker threads the decode waits, deferred, until the samples are first needed.
    const auto policy = HaveWorkerThreads() ? std::launch::async : std::launch::deferred;
    pending_ = std::async(policy, [bytes = std::move(bytes)] {
        Decoded d;
        d.chunk = DecodeChunk(bytes, d.error);
        return d;
    });
}

bool AudioClip::Decoding() const {
    return pending_.valid() &&
           pending_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

void AudioClip::FinishBackgroundDecode() {
    if (!pending_.valid()) return;
    Decoded d = pending_.get();
    if (d.chunk) {
        chunk_.reset(d.chunk);
    } else {
        decodeFailed_ = true;
        Log::Error("[audio] cannot load " + path_ + ": " + d.error);
    }
}

Mix_Chunk* AudioClip::Chunk() {
    if (pending_.valid()) FinishBackgroundDecode();
    if (chunk_ || decodeFailed_ || !Audio::DeviceFormat()) return chunk_.get();
    // Loaded while there was no device, or the device has been reopened since.
    std::string bytes, error;
    if (!ReadFile(path_, bytes, error) || !Decode(bytes, error)) {
        decodeFailed_ = true;
        Log::Error("[audio] cannot load " + path_ + ": " + error);
    }
    return chunk_.get();
}

void AudioClip::ReleaseAllChunks() {
    for (AudioClip* clip : LiveClips()) {
        // A decode under way finishes first: its chunk belongs to the closing device too.
        if (clip->pending_.valid())
            if (Mix_Chunk* late = clip->pending_.get().chunk) Mix_FreeChunk(late);
        clip->chunk_.reset();
        clip->decodeFailed_ = false;
    }
}

}  // namespace platform
