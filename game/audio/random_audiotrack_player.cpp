#include "game/audio/random_audiotrack_player.h"

#include "game/audio/settings.h"
#include "platform/audio/audio_source.h"
#include "platform/loop/engine.h"
#include "platform/services/services.h"

namespace Quarn::Audio {

using platform::AudioClip;
using platform::AudioListener;
using platform::AudioSource;

void RandomAudiotrackPlayer::Describe(platform::FieldTable<RandomAudiotrackPlayer>& t) {
    t.Requires<AudioSource, AudioListener>();
    // Filled by linking only, never from the scene file.
    t.PrivateField("audioSource", &RandomAudiotrackPlayer::audioSource)
        .Mark<AutoLink>()
        .HideInPanel()
        .NotSerialized();
    t.PrivateField("tracks", &RandomAudiotrackPlayer::tracks);
    t.PrivateField("playOnAwake", &RandomAudiotrackPlayer::playOnAwake);
    t.Method("Play", &RandomAudiotrackPlayer::Play);
}

void RandomAudiotrackPlayer::OnAwake() {
    if (playOnAwake && Settings::IsMusicOn()) Play();
    Settings::onMusicSettingChanged.Add(this, [this] { OnMusicSettingsChanged(); });
}

void RandomAudiotrackPlayer::OnDestroy() {
    Settings::onMusicSettingChanged.Remove(this);
    StopAllRoutines();
}

void RandomAudiotrackPlayer::SetTracks(TrackList newTracks) {
    Stop();
    tracks = std::move(newTracks);
}

void RandomAudiotrackPlayer::Play() {
    if (tracks.empty()) return;
    // Only the switch routines run on this component. Left pending, an earlier switch would
    // cut the track started here when the earlier track's time runs out.
    StopAllRoutines();
    AudioSource* source = audioSource.Get();
    // A missing source has been reported by linking.
    if (!source) return;
    const int index = GetEngine().GetServices().RandomRange(0, static_cast<int>(tracks.size()));
    platform::AssetRef<AudioClip>& track = tracks[index];
    // Loaded through the list's own entry, so a file that does not load is reported once, not
    // at every pick.
    if (track.IsSet()) track.Get();
    source->SetClip(track);
    source->Play();
    StartRoutine(SwitchToAnotherRandomTrackAfter());
}

void RandomAudiotrackPlayer::Stop() {
    if (AudioSource* source = audioSource.Get()) source->Stop();
    StopAllRoutines();
}

platform::Routine RandomAudiotrackPlayer::SwitchToAnotherRandomTrackAfter() {
    // An unset or unloadable track lasts no time: the next pick follows at the next frame.
    double seconds = 0;
    if (AudioSource* source = audioSource.Get())
        if (source->Clip().IsSet())
            if (AudioClip* clip = source->Clip().Get()) seconds = clip->Length();
    co_await platform::WaitRealSeconds(seconds);
    if (Settings::IsMusicOn()) Play();
}

void RandomAudiotrackPlayer::OnMusicSettingsChanged() {
    if (Settings::IsMusicOn())
        Play();
    else
        Stop();
}

}  // namespace Quarn::Audio
