/*
 * Registers the game's component classes with the platform, one template call per class. The game
 * headers are included for the class definitions those calls name. Nothing is kept here: the
 * function takes no input and reports no result, and its whole effect lies in the platform's
 * registration.
 */
#include "game/register.h"

#include "game/ads/ad_manager.h"
#include "game/ads/ads_demo_keys.h"
#include "game/audio/audio_buttons.h"
#include "game/audio/button_exit.h"
#include "game/audio/music_selector.h"
#include "game/audio/random_audiotrack_player.h"
#include "game/audio/skybox_selector.h"
#include "game/decorator/slot_decorator.h"
#include "game/dressup/item.h"
#include "game/input/event_system_drag_fix.h"
#include "game/input/touch_screen.h"
#include "game/looks_screen/item_colours.h"
#include "game/more_games/more_games_manager.h"
#include "game/screen/screenshots_maker.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/reflect/type_info.h"

namespace game {

// Must run before a scene that names one of these kinds is read. A new component needs its header
// above and a line here. The classes live in different namespaces, some in the global one, so each
// is written with its qualified name.
void RegisterGameComponents() {
    platform::RegisterComponent<Quarn::SlotDecorator::Item>();
    platform::RegisterComponent<Quarn::SlotDecorator::ItemGroup>();
    platform::RegisterComponent<Quarn::SlotDecorator::ItemGroupList>();
    platform::RegisterComponent<Quarn::SlotDecorator::ItemPalette>();
    platform::RegisterComponent<Quarn::SlotDecorator::SlotDecorator>();
    platform::RegisterComponent<Quarn::TouchScreen>();
    platform::RegisterComponent<EventSystemDragFix>();
    platform::RegisterComponent<Velmora::UnlockPopupUI>();
    platform::RegisterComponent<Quarn::Audio::RandomAudiotrackPlayer>();
    platform::RegisterComponent<Quarn::Audio::AudioSwitch>();
    platform::RegisterComponent<Quarn::Audio::ButtonSound>();
    platform::RegisterComponent<Quarn::SlotDecorator::MusicSelector>();
    platform::RegisterComponent<Quarn::SlotDecorator::SkyboxSelector>();
    platform::RegisterComponent<Velmora::MoreGamesManager>();
    platform::RegisterComponent<Quarn::ScreenshotsMaker>();
    platform::RegisterComponent<Quarn::ButtonExit>();
    platform::RegisterComponent<AdManager>();
    platform::RegisterComponent<AdsDemoKeys>();
}

}  // namespace game
