#include "game/audio/settings.h"

#include <algorithm>

#include "game/framework/game_engine.h"
#include "game/persistence/async_prefs_helper.h"
#include "platform/loop/engine.h"
#include "platform/storage/prefs.h"

namespace Quarn::Audio {

void Notification::Add(const void* owner, Listener listener) {
    listeners_.push_back({nextId_++, owner, std::move(listener)});
}

void Notification::Remove(const void* owner) {
    std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
}

void Notification::Invoke() {
    // A listener may add or remove listeners (a player destroyed by another's reaction), so
    // walk a list of ids and look each one up again before calling it.
    std::vector<uint64_t> ids;
    ids.reserve(listeners_.size());
    for (const Entry& e : listeners_) ids.push_back(e.id);
    for (uint64_t id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end()) continue;
        Listener call = it->listener;  // the entry may go away while it runs
        call();
    }
}

bool Settings::IsMusicOn() {
    Load();
    return isMusicOn;
}

bool Settings::IsSoundOn() {
    Load();
    return isSoundOn;
}

void Settings::Load() {
    if (areSettingsLoaded) return;
    platform::Engine* engine = Velmora::GameEngine();
    // Without an engine there is no store to read yet: both switches read as on, and the
    // first query made while an engine runs reads the store.
    if (!engine) {
        isMusicOn = isSoundOn = true;
        return;
    }
    isMusicOn = engine->Prefs().GetInt("music", 1) != 0;
    isSoundOn = engine->Prefs().GetInt("sound", 1) != 0;
    areSettingsLoaded = true;
}

void Settings::SetMusicOn(bool on) {
    Load();
    if (on == isMusicOn) return;
    isMusicOn = on;
    AsyncPrefsHelper::SetIntAsync("music", on ? 1 : 0);
    onMusicSettingChanged.Invoke();
}

void Settings::SetSoundOn(bool on) {
    Load();
    if (on == isSoundOn) return;
    isSoundOn = on;
    AsyncPrefsHelper::SetIntAsync("sound", on ? 1 : 0);
}

void Settings::Unload() {
    areSettingsLoaded = false;
    isMusicOn = isSoundOn = true;
}

}  // namespace Quarn::Audio
