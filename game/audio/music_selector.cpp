#include "game/audio/music_selector.h"

#include "game/audio/settings.h"
#include "platform/loop/engine.h"

namespace Quarn::SlotDecorator {

void MusicSelector::Describe(platform::FieldTable<MusicSelector>& t) {
    t.PrivateField("musicTracks", &MusicSelector::musicTracks);
}

void MusicSelector::OnAwake() {
    auto* player = GetEngine().FindComponent<::Quarn::Audio::RandomAudiotrackPlayer>();
    if (!player || musicTracks.empty()) return;
    // The player may come later in the scene than this selector: initialising it here links
    // its audio source (a no-op past linking when it is initialised already).
    player->InitCheckedBehaviour();
    player->SetTracks(musicTracks);
    if (::Quarn::Audio::Settings::IsMusicOn()) player->Play();
}

}  // namespace Quarn::SlotDecorator
