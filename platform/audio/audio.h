#pragma once
// Audio over SDL2_mixer: the module that opens the sound device, and Sound, one clip playing.
//
// The game never depends on hearing anything. With no device (none on the machine, or no Audio
// module installed in the engine) every call still works: a sound is then timed silently on the
// engine's real-time clock, so IsPlaying stays true for the clip's length and code that waits for
// a track to end behaves as it would with sound.
#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/loop/engine.h"

namespace platform {

class AudioClip;
class AudioListener;

struct AudioConfig {
    int frequency = 44100;
    int speakers = 2;
    int bufferFrames = 1024;  // device buffer: shorter means less latency, more risk of gaps
    int channels = 16;        // sounds at once to begin with; more are allocated on demand
    int maxChannels = 256;    // past this a new sound is timed silently, with one warning
};

// The sample format the device was opened with; clips are decoded into it.
struct AudioFormat {
    int frequency = 0;
    int speakers = 0;
    int bytesPerSample = 0;
    double BytesPerSecond() const { return double(frequency) * speakers * bytesPerSample; }
};

/// 0..1; anything else (NaN included) is brought into that range.
inline float ClampVolume(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

/// For headless runs: selects SDL's silent driver unless SDL_AUDIODRIVER is already set.
/// Call before SDL_Init. Returns true if it set the driver.
bool UseSilentAudioDriver();

class Audio : public EngineModule {
  public:
    /// Opens the device (one warning and silent running if that fails).
    explicit Audio(AudioConfig config = {});
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// The module installed in `engine`, or null.
    static Audio* Of(const Engine& engine);

    /// False: no device, every sound is timed silently.
    bool HasDevice() const { return open_; }
    /// Mixer channels allocated so far, and how many of them play now (0 without a device).
    int ChannelCount() const;
    int PlayingCount() const;

    /// The enabled listener (the first one enabled, when there are several), or null.
    AudioListener* Listener() const;
    /// The listener's volume, 1 when there is none.
    float MasterVolume() const;
    /// Re-reads the listener's volume and applies it to every sound playing.
    void RefreshMasterVolume();

    /// The device's format while some Audio module holds it open; null otherwise.
    static const AudioFormat* DeviceFormat();

    /// Starts the sounds whose clips finished decoding on a worker thread (every frame does).
    void BeginFrame(Engine& engine) override;

  private:
    void StartWaitingSounds();
    friend class AudioListener;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    bool open_ = false;
    std::vector<Ref<AudioListener>> listeners_;
};

// One clip started once: on a mixer channel, or timed silently. A plain value: it stays valid
// and reads as finished once the sound ends, is stopped or the device closes.
class Sound {
  public:
    Sound() = default;
    /// Starts `clip` at `volume` (0..1, before the master volume). `now` is the engine's real
    /// time, which times the sound when there is no device.
    static Sound Start(AudioClip& clip, float volume, bool loop, double now);

    bool IsPlaying(double now) const;
    void Stop();
    void SetVolume(float volume);

  private:
    int Channel() const;
    int channel_ = -1;      // -1: timed silently; -2: waiting for its clip's samples
    uint64_t serial_ = 0;   // 0: nothing started; else which play on the channel is ours
    double silentEnd_ = 0;  // timed silently: when it ends
};

}  // namespace platform
