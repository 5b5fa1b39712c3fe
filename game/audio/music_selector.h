#pragma once
// MusicSelector: hands this scene's track list to the music player at start-up and starts it
// when music is on.
#include "game/audio/random_audiotrack_player.h"
#include "game/framework/checked_behaviour.h"

namespace Quarn::SlotDecorator {

class MusicSelector : public CheckedBehaviour {
    PLATFORM_COMPONENT(MusicSelector, CheckedBehaviour)
    static void Describe(platform::FieldTable<MusicSelector>& t);

  protected:
    void OnAwake() override;

  private:
    ::Quarn::Audio::RandomAudiotrackPlayer::TrackList musicTracks;
};

}  // namespace Quarn::SlotDecorator
