#pragma once
// RandomAudiotrackPlayer: the background music. It plays a random track of its list and, once
// that track's length has passed in real time, another random one, for as long as music is
// on. It follows Settings.onMusicSettingChanged.
#include <vector>

#include "game/framework/checked_behaviour.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/ref.h"
#include "platform/reflect/asset.h"

namespace Quarn::Audio {

class RandomAudiotrackPlayer : public CheckedBehaviour {
    PLATFORM_COMPONENT(RandomAudiotrackPlayer, CheckedBehaviour)
    static void Describe(platform::FieldTable<RandomAudiotrackPlayer>& t);

    using TrackList = std::vector<platform::AssetRef<platform::AudioClip>>;

    /// The tracks to choose from.
    const TrackList& Tracks() const { return tracks; }
    /// Stops the music (and its pending switch), then replaces the list; does not play.
    void SetTracks(TrackList newTracks);

    /// Starts a random track from its beginning and the switch that follows it; a switch
    /// still pending from an earlier Play is ended first, so each track plays to its end.
    /// Nothing with an empty list.
    void Play();

  protected:
    void OnAwake() override;
    // Leaves the notification and ends the pending switch; the source is not stopped.
    void OnDestroy() override;

  private:
    void Stop();
    platform::Routine SwitchToAnotherRandomTrackAfter();
    void OnMusicSettingsChanged();

    platform::Ref<platform::AudioSource> audioSource;
    TrackList tracks;
    bool playOnAwake = true;
};

}  // namespace Quarn::Audio
