#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace platform {

namespace {

struct ChannelState {
    uint64_t serial = 0;  // the play this channel carries; 0 when ours is over or stopped
    float volume = 1;     // before the master volume
};

// A sound asked for while its clip still decodes on a worker thread; it starts on the first
// frame after the samples are ready.
struct WaitingSound {
    uint64_t serial;
    std::shared_ptr<AudioClip> clip;
    float volume;
    bool loop;
};

// The mixer is one per process, so its bookkeeping is too; Audio modules share it.
struct Mixer {
    std::vector<WaitingSound> waiting;
    int users = 0;  // modules holding the device open
    AudioFormat format;
    std::vector<ChannelState> channels;
    int maxChannels = 256;
    uint64_t nextSerial = 1;  // never reset, so a sound from an earlier opening never matches
    float master = 1;
    bool warnedFull = false;
};

Mixer& M() {
    static Mixer m;
    return m;
}

int ToMixVolume(float v) {
    return static_cast<int>(std::lround(ClampVolume(v) * MIX_MAX_VOLUME));
}

// A channel that plays nothing, allocating more when every one is busy; -1 at the ceiling.
int FreeChannel() {
    Mixer& m = M();
    int n = static_cast<int>(m.channels.size());
    for (int i = 0; i < n; ++i)
        if (!Mix_Playing(i)) return i;
    if (n >= m.maxChannels) return -1;
    int grown = Mix_AllocateChannels(std::min(std::max(n * 2, 8), m.maxChannels));
    if (grown <= n) return -1;
    m.channels.resize(grown);
    return n;
}

// The channel now carrying the play `serial`, or -1.
int ChannelOf(uint64_t serial) {
    Mixer& m = M();
    if (!serial || m.users == 0) return -1;
    for (int i = 0; i < static_cast<int>(m.channels.size()); ++i)
        if (m.channels[i].serial == serial) return i;
    return -1;
}

WaitingSound* Waiting(uint64_t serial) {
    for (WaitingSound& w : M().waiting)
        if (w.serial == serial) return &w;
    return nullptr;
}

// Plays `chunk` on a free channel as play `serial`; -1 (with one warning) when none is left
// or the mixer refuses.
int PlayOnChannel(uint64_t serial, Mix_Chunk* chunk, float volume, bool loop,
                  const std::string& path) {
    Mixer& m = M();
    int channel = FreeChannel();
    if (channel < 0) {
        if (!m.warnedFull)
            Log::Warning("[audio] " + std::to_string(m.channels.size()) +
                         " sounds already play at once; " + path +
                         " and later ones are timed silently");
        m.warnedFull = true;
        return -1;
    }
    Mix_Volume(channel, ToMixVolume(volume * m.master));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel) {
        Log::Warning("[audio] cannot play " + path + ": " + Mix_GetError() + "; timed silently");
        return -1;
    }
    m.channels[channel] = {serial, volume};
    return channel;
}

}  // namespace

bool UseSilentAudioDriver() {
    if (const char* v = std::getenv("SDL_AUDIODRIVER"); v && *v) return false;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}

// --- the module ----------------------------------------------------------------------------

Audio::Audio(AudioConfig config) {
    Mixer& m = M();
    int wanted = std::max(1, config.channels);
    if (m.users > 0) {
        // Another engine's module opened it: share the device rather than reopen it with
        // another format, which would cut off what plays.
        ++m.users;
        open_ = true;
        if (wanted > static_cast<int>(m.channels.size()))
            m.channels.resize(Mix_AllocateChannels(wanted));
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("[audio] no audio device: ") + SDL_GetError() +
                     "; the game runs silent");
        return;
    }
    if (Mix_OpenAudio(config.frequency, MIX_DEFAULT_FORMAT, config.speakers, config.bufferFrames) !=
        0) {
        Log::Warning(std::string("[audio] no audio device: ") + Mix_GetError() +
                     "; the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int frequency = 0, speakers = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &speakers);
    m.format = {frequency, speakers, SDL_AUDIO_BITSIZE(format) / 8};
    m.maxChannels = std::max(wanted, config.maxChannels);
    m.channels.assign(Mix_AllocateChannels(wanted), {});
    m.master = 1;
    m.warnedFull = false;
    m.users = 1;
    open_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("[audio] device open (" + std::string(driver ? driver : "?") + ", " +
              std::to_string(frequency) + " Hz, " + std::to_string(speakers) + " speakers)");
}

Audio::~Audio() {
    Mixer& m = M();
    if (!open_ || --m.users > 0) return;
    m.waiting.clear();
    Mix_HaltChannel(-1);
    AudioClip::ReleaseAllChunks();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.channels.clear();
    m.format = {};
    m.master = 1;
}

Audio* Audio::Of(const Engine& engine) {
    return engine.GetModule<Audio>();
}

int Audio::ChannelCount() const {
    return open_ ? static_cast<int>(M().channels.size()) : 0;
}

int Audio::PlayingCount() const {
    return open_ ? Mix_Playing(-1) : 0;
}

const AudioFormat* Audio::DeviceFormat() {
    return M().users > 0 ? &M().format : nullptr;
}

AudioListener* Audio::Listener() const {
    for (auto& l : listeners_)
        if (AudioListener* p = l.Get(); p && p->IsActiveAndEnabled()) return p;
    return nullptr;
}

float Audio::MasterVolume() const {
    AudioListener* l = Listener();
    return l ? l->Volume() : 1.f;
}

void Audio::RefreshMasterVolume() {
    Mixer& m = M();
    float master = MasterVolume();
    if (!open_ || master == m.master) return;
    m.master = master;
    for (int i = 0; i < static_cast<int>(m.channels.size()); ++i)
        if (m.channels[i].serial && Mix_Playing(i))
            Mix_Volume(i, ToMixVolume(m.channels[i].volume * master));
}

void Audio::BeginFrame(Engine&) {
    std::erase_if(listeners_, [](auto& l) { return !l; });
    RefreshMasterVolume();
    StartWaitingSounds();
}

void Audio::StartWaitingSounds() {
    Mixer& m = M();
    if (!open_) return;
    // A long clip nobody plays or waits for gives its samples back.
    std::vector<const Mix_Chunk*> playing;
    for (int i = 0; i < static_cast<int>(m.channels.size()); ++i)
        if (Mix_Playing(i)) playing.push_back(Mix_GetChunk(i));
    if (m.waiting.empty()) {
        AudioClip::ReleaseUnplayed(playing);
        return;
    }
    std::vector<WaitingSound> ready;
    std::erase_if(m.waiting, [&](WaitingSound& w) {
        if (w.clip->Decoding()) return false;
        ready.push_back(std::move(w));
        return true;
    });
    for (WaitingSound& w : ready) {
        // A clip that failed to decode was logged by it and plays nothing.
        Mix_Chunk* chunk = w.clip->Chunk();
        if (chunk && chunk->alen > 0)
            PlayOnChannel(w.serial, chunk, w.volume, w.loop, w.clip->Path());
    }
}

void Audio::AddListener(AudioListener& listener) {
    if (AudioListener* used = Listener(); used && used != &listener)
        Log::Warning("[audio] more than one AudioListener is enabled; the one on " +
                     used->Object().Path() + " is used");
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(Ref<AudioListener>(&listener));
    RefreshMasterVolume();
}

void Audio::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](auto& l) { return !l || l.Get() == &listener; });
    RefreshMasterVolume();
}

// --- sounds --------------------------------------------------------------------------------

namespace {

bool Live(int channel, uint64_t serial) {
    Mixer& m = M();
    return serial && m.users > 0 && channel >= 0 && channel < static_cast<int>(m.channels.size()) &&
           m.channels[channel].serial == serial;
}

constexpr int kWaitingChannel = -2;  // started before its clip was decoded

}  // namespace

Sound Sound::Start(AudioClip& clip, float volume, bool loop, double now) {
    Mixer& m = M();
    Sound s;
    s.serial_ = m.nextSerial++;
    volume = ClampVolume(volume);
    if (m.users > 0) {
        if (clip.PrepareToPlay()) {
            m.waiting.push_back({s.serial_, clip.shared_from_this(), volume, loop});
            s.channel_ = kWaitingChannel;
            return s;
        }
        Mix_Chunk* chunk = clip.Chunk();
        // Does not decode (logged by the clip) or holds no samples: plays nothing, in both
        // modes alike.
        if (!chunk || chunk->alen == 0) return Sound();
        int channel = PlayOnChannel(s.serial_, chunk, volume, loop, clip.Path());
        if (channel >= 0) {
            s.channel_ = channel;
            return s;
        }
    }
    if (!(clip.Length() > 0)) return Sound();
    s.silentEnd_ = loop ? std::numeric_limits<double>::infinity() : now + clip.Length();
    return s;
}

int Sound::Channel() const {
    return channel_ == kWaitingChannel ? ChannelOf(serial_) : channel_;
}

bool Sound::IsPlaying(double now) const {
    if (!serial_) return false;
    if (channel_ == kWaitingChannel && Waiting(serial_)) return true;
    int channel = Channel();
    if (channel_ != kWaitingChannel && channel < 0) return now < silentEnd_;
    return Live(channel, serial_) && Mix_Playing(channel);
}

void Sound::Stop() {
    if (channel_ == kWaitingChannel)
        std::erase_if(M().waiting, [this](const WaitingSound& w) { return w.serial == serial_; });
    if (int channel = Channel(); Live(channel, serial_)) {
        Mix_HaltChannel(channel);
        M().channels[channel].serial = 0;
    }
    serial_ = 0;
}

void Sound::SetVolume(float volume) {
    volume = ClampVolume(volume);
    if (WaitingSound* w = channel_ == kWaitingChannel ? Waiting(serial_) : nullptr) {
        w->volume = volume;
        return;
    }
    int channel = Channel();
    if (!Live(channel, serial_)) return;
    M().channels[channel].volume = volume;
    Mix_Volume(channel, ToMixVolume(volume * M().master));
}

}  // namespace platform
