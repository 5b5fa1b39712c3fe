#include "game/screen/item_unlocking.h"

#include "game/framework/scene_object_util.h"
#include "game/persistence/async_prefs_helper.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/storage/prefs.h"
#include "platform/tween/sequence.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;
using Velmora::UnlockPopupUI;

namespace {

// One key per item name: two templates of the same name share their lock state.
std::string UnlockKey(const Item& item) {
    return "unlock:" + item.Object().Name();
}

}  // namespace

bool ItemUnlocking::IsUnlockedItem(const Item* item) const {
    // Only the key's presence counts, not its value.
    return item && host_.GetEngine().Prefs().HasKey(UnlockKey(*item));
}

void ItemUnlocking::UnlockItem(const Item* item) {
    if (!item) return;
    AsyncPrefsHelper::SetIntAsync(UnlockKey(*item), 1);
}

void ItemUnlocking::ShowUnlockPopup(std::function<void()> onComplete) {
    // One popup at a time: a request while one is open is dropped with its action.
    if (cachePopupUnlock) return;
    UnlockPopupUI* popupTemplate = popupUnlockTemplate.Get();
    if (!popupTemplate) {
        Log::Error("[ShowUnlockPopup] popupUnlockTemplate is not set on " + host_.Object().Path() +
                   "; no unlock popup opens");
        return;
    }
    SceneObject* parent = canvas_.Get();
    if (!parent) {
        Log::Error("[ShowUnlockPopup] canvas is not set on " + host_.Object().Path() +
                   "; no unlock popup opens");
        return;
    }
    SceneObject* copy = host_.GetEngine().Instantiate(popupTemplate->Object());
    UnlockPopupUI* popup = copy ? copy->GetComponent<UnlockPopupUI>() : nullptr;
    if (!popup) {
        if (copy) host_.GetEngine().Destroy(copy);
        return;
    }
    cachePopupUnlock = popup;
    Velmora::SceneObjectUtil::AttachNode(parent, copy);
    popup->Setup(std::move(onComplete));
}

void ItemUnlocking::PlayLockMarkFx(SceneObject& button) {
    SceneObject* btnItem = &button;
    UiImage* mark = Velmora::SceneObjectUtil::FindComponentByName<UiImage>(btnItem, "UnlockIcon");
    if (!mark) {
        Log::Error("[PlayUnlockFx] item button " + btnItem->Path() +
                   " has no \"UnlockIcon\" with an image; no unlock effect plays");
        return;
    }
    // Grows to twice its size, turns once and moves off to the right, in 2 s. It stays there
    // until the panel is next filled, which puts it back and hides it.
    Ref<SceneObject> target(&mark->Object());
    auto sequence = Tweens::Of(host_.GetEngine()).NewSequence();
    sequence->Insert(0, TweenUniformScale(target, 2, 0.5));
    sequence->Insert(0, TweenLocalTurn(target, 360, 2));
    sequence->Insert(0.5, TweenLocalX(target, 150, 1));
    sequence->Restart();
    std::erase_if(unlockFxSequences_, [](const auto& w) { return w.expired(); });
    unlockFxSequences_.push_back(sequence);
}

void ItemUnlocking::SettleUnlockFx() {
    for (const auto& w : unlockFxSequences_)
        if (auto sequence = w.lock(); sequence && sequence->IsPlaying()) {
            sequence->Restart();
            sequence->Kill();
        }
    unlockFxSequences_.clear();
}

}  // namespace Quarn::SlotDecorator
