#include "platform/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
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

Result<std::string> ReadFile(const std::string& path) {
    // Regular files only: a FIFO under a clip's name must not stall the game.
    return ReadWholeFile(path);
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

Result<std::shared_ptr<AudioClip>> AudioClip::LoadAsset(const std::string& fullPath) {
    auto& cache = ClipCache();
    std::erase_if(cache, [](auto& entry) { return entry.second.expired(); });
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second.lock();

    Result<std::string> file = ReadFile(fullPath);
    if (!file) return std::move(file).TakeFailure();
    const std::string& bytes = *file;
    // Not make_shared: the constructor is private.
    std::shared_ptr<AudioClip> clip(new AudioClip(fullPath));
    LiveClips().push_back(clip.get());
    if (Audio::DeviceFormat() && bytes.size() < kBackgroundDecodeBytes) {
        if (Result<> decoded = clip->Decode(bytes); !decoded)
            return std::move(decoded).TakeFailure();
    } else {
        // Without a device the headers say how long the clip lasts; a long clip's headers
        // also vouch for the file until it is first played and decoded on a worker.
        Result<double> length = ProbeSoundLength(bytes);
        if (!length) return std::move(length).TakeFailure();
        clip->length_ = *length;
        clip->long_ = bytes.size() >= kBackgroundDecodeBytes;
    }
    cache[fullPath] = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    Result<std::shared_ptr<AudioClip>> clip = LoadAsset(path);
    if (!clip) Log::Error("[audio] cannot load " + path + ": " + clip.error());
    return clip.value_or(nullptr);
}

namespace {
// Moves what the stream has converted to the end of `out`; false on failure.
bool Drain(SDL_AudioStream* stream, Uint8*& out, size_t& length, size_t& capacity) {
    for (;;) {
        int ready = SDL_AudioStreamAvailable(stream);
        if (ready <= 0) return true;
        if (length + static_cast<size_t>(ready) > capacity) {
            size_t grown = (length + static_cast<size_t>(ready)) * 5 / 4;
            void* more = SDL_realloc(out, grown);
            if (!more) return false;
            out = static_cast<Uint8*>(more);
            capacity = grown;
        }
        int got = SDL_AudioStreamGet(stream, out + length, ready);
        if (got < 0) return false;
        if (got == 0) return true;
        length += static_cast<size_t>(got);
    }
}

// A WAV file converted to the device's format a block at a time, into a buffer of the
// converted samples' own size: the mixer's loader converts the whole file in one buffer
// several times that (16 MB at once for a 20 s music track). Null when SDL does not read it
// as a WAV file; the mixer's own loader is tried then.
Mix_Chunk* ConvertWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return nullptr;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) return nullptr;
    SDL_AudioSpec wav;
    Uint8* in = nullptr;
    Uint32 inLength = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &in, &inLength)) return nullptr;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(wav.format, wav.channels, wav.freq, format, channels, rate);
    const size_t inFrame = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    const size_t outFrame = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(channels);
    size_t capacity =
        inFrame ? static_cast<size_t>(double(inLength / inFrame) * rate / std::max(1, wav.freq)) *
                          outFrame +
                      4096
                : 0;
    Uint8* out = stream && capacity ? static_cast<Uint8*>(SDL_malloc(capacity)) : nullptr;
    size_t length = 0;
    bool ok = out != nullptr;
    const Uint32 block = static_cast<Uint32>(16384 * inFrame);
    for (Uint32 at = 0; ok && at < inLength; at += block)
        ok = SDL_AudioStreamPut(stream, in + at, std::min(block, inLength - at)) == 0 &&
             Drain(stream, out, length, capacity);
    // The resampler holds back the last few hundred frames even when flushed: feed it silence
    // past the end and keep the converted length of the file's own frames.
    if (ok && inFrame) {
        std::vector<Uint8> quiet(2048 * inFrame, wav.format == AUDIO_U8 ? 0x80 : 0);
        ok = SDL_AudioStreamPut(stream, quiet.data(), static_cast<int>(quiet.size())) == 0;
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0 && Drain(stream, out, length, capacity);
    if (inFrame)
        length = std::min(length, static_cast<size_t>(std::llround(double(inLength / inFrame) *
                                                                   rate / std::max(1, wav.freq))) *
                                      outFrame);
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(in);
    if (!ok || length == 0 || length > UINT32_MAX) {
        SDL_free(out);
        return nullptr;
    }
    if (void* fitted = SDL_realloc(out, length)) out = static_cast<Uint8*>(fitted);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(out, static_cast<Uint32>(length));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    chunk->allocated = 1;  // freeing the chunk frees its samples
    return chunk;
}

// Decodes into the open device's format (never null on success). Safe on a worker thread: it
// reads the device format and works on its own buffers only.
Result<Mix_Chunk*> DecodeChunk(const std::string& bytes) {
    if (bytes.empty()) return Fail("the file is empty");
    if (Mix_Chunk* chunk = ConvertWav(bytes)) return chunk;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return Fail(std::string("cannot decode the sound: ") + Mix_GetError());
    // The mixer converts into a buffer sized for its widest intermediate step (several times
    // the samples for a 22 kHz mono track on a 48 kHz stereo device) and keeps all of it.
    if (chunk->allocated && chunk->alen > 0)
        if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen))
            chunk->abuf = static_cast<Uint8*>(fitted);
    return chunk;
}
}  // namespace

Result<> AudioClip::Decode(const std::string& bytes) {
    const AudioFormat* format = Audio::DeviceFormat();
    if (!format) return Fail("no audio device is open");
    Result<Mix_Chunk*> chunk = DecodeChunk(bytes);
    if (!chunk) return std::move(chunk).TakeFailure();
    chunk_.reset(*chunk);
    length_ = (*chunk)->alen / format->BytesPerSecond();
    return Ok();
}

bool AudioClip::PrepareToPlay() {
    if (!long_ || chunk_ || pending_.valid() || decodeFailed_ || !Audio::DeviceFormat())
        return Decoding();
    // Without worker threads the decode waits, deferred, until the samples are first needed.
    const auto policy = HaveWorkerThreads() ? std::launch::async : std::launch::deferred;
    pending_ = std::async(policy, [path = path_] {
        Decoded d;
        Result<std::string> bytes = ReadFile(path);
        Result<Mix_Chunk*> chunk = bytes ? DecodeChunk(*bytes) : std::move(bytes).TakeFailure();
        if (chunk)
            d.chunk = *chunk;
        else
            d.error = chunk.error();
        return d;
    });
    return Decoding();
}

void AudioClip::ReleaseUnplayed(const std::vector<const Mix_Chunk*>& playing) {
    for (AudioClip* clip : LiveClips())
        if (clip->long_ && clip->chunk_ &&
            std::find(playing.begin(), playing.end(), clip->chunk_.get()) == playing.end())
            clip->chunk_.reset();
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
    Result<std::string> bytes = ReadFile(path_);
    Result<> decoded = bytes ? Decode(*bytes) : std::move(bytes).TakeFailure();
    if (!decoded) {
        decodeFailed_ = true;
        Log::Error("[audio] cannot load " + path_ + ": " + decoded.error());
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
