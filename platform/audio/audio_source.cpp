/*
 * Plays clips through Sound values kept in two places: one main slot, which Play replaces, and a
 * list of one-shots layered over it. Both go through Start, which fills a slot with the clip, its
 * scale and the running sound, so a later volume change can be reapplied to each. The listener
 * half holds a volume and tells the Audio module when to add it, drop it or re-read it.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/log.h"

namespace platform {

// --- AudioSource ---------------------------------------------------------------------------

void AudioSource::Describe(FieldTable<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip_);
    t.Field("volume", &AudioSource::volume_);
    t.Field("loop", &AudioSource::loop_);
    t.Field("playOnStart", &AudioSource::playOnStart_);
}

// Clamped on reading too, because Describe binds the raw field and a value set that way bypasses
// SetVolume.
float AudioSource::Volume() const {
    return ClampVolume(volume_);
}

double AudioSource::Now() const {
    return GetEngine().Time().realTime;
}

// On false the slot is left untouched. The clip must already be owned by a shared_ptr, or
// shared_from_this throws.
bool AudioSource::Start(Playing& slot, AudioClip* clip, float scale, bool loop) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("[audio] the AudioSource on " + Object().Path() +
                     " is switched off and plays nothing");
        return false;
    }
    if (!clip) return false;
    slot.clip = clip->shared_from_this();
    slot.scale = scale;
    slot.sound = Sound::Start(*clip, Volume() * scale, loop, Now());
    return true;
}

void AudioSource::Play() {
    // Stop has to come before the reset: Sound is a plain value, so overwriting it would leave the
    // channel playing.
    main_.sound.Stop();
    main_ = {};
    // An unset clip is quiet by design; one that fails to load has been logged by its field.
    if (clip_.IsSet()) Start(main_, clip_.Get(), 1, loop_);
}

void AudioSource::Stop() {
    main_.sound.Stop();
    main_ = {};
}

bool AudioSource::IsPlaying() const {
    return main_.sound.IsPlaying(Now());
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    double now = Now();
    // Finished one-shots are dropped here rather than every frame, which also releases their
    // clips.
    std::erase_if(oneShots_, [now](const Playing& p) { return !p.sound.IsPlaying(now); });
    Playing shot;
    // Negative and NaN scales become 0; scales above 1 pass, so volume 0.5 with scale 2 starts at
    // 1.
    if (Start(shot, clip, volumeScale > 0 ? volumeScale : 0, false))
        oneShots_.push_back(std::move(shot));
}

int AudioSource::OneShotsPlaying() const {
    double now = Now();
    int n = 0;
    for (const Playing& p : oneShots_) n += p.sound.IsPlaying(now) ? 1 : 0;
    return n;
}

void AudioSource::SetClip(AssetRef<AudioClip> clip) {
    // Setting the same clip again leaves it playing.
    if (!(clip == clip_)) Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = ClampVolume(volume);
    main_.sound.SetVolume(volume_ * main_.scale);
    // Each shot keeps its own scale: at volume 0.5, one started with scale 0.5 plays at 0.25.
    for (auto& shot : oneShots_) shot.sound.SetVolume(volume_ * shot.scale);
}

void AudioSource::OnStart() {
    if (playOnStart_) Play();
}

void AudioSource::StopAll() {
    Stop();
    for (auto& shot : oneShots_) shot.sound.Stop();
    oneShots_.clear();
}

void AudioSource::OnDisable() {
    StopAll();
}

void AudioSource::OnDestroy() {
    StopAll();
}

// --- AudioListener -------------------------------------------------------------------------

void AudioListener::Describe(FieldTable<AudioListener>& t) {
    t.Field("volume", &AudioListener::volume_);
}

float AudioListener::Volume() const {
    return ClampVolume(volume_);
}

void AudioListener::SetVolume(float volume) {
    // Stored first, since the refresh reads it back through the listener.
    volume_ = ClampVolume(volume);
    if (Audio* audio = Audio::Of(GetEngine())) audio->RefreshMasterVolume();
}

void AudioListener::OnEnable() {
    if (Audio* audio = Audio::Of(GetEngine())) audio->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (Audio* audio = Audio::Of(GetEngine())) audio->RemoveListener(*this);
}

void RegisterAudioComponents() {
    RegisterComponent<AudioSource>();
    RegisterComponent<AudioListener>();
}

}  // namespace platform
