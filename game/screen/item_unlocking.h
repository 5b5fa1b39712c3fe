#pragma once
// Item unlocking: the "unlock:" preference keys, the unlock popup that asks for a rewarded ad,
// and the lock mark that flies off an item button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/dressup/item.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/tween/sequence.h"

namespace Quarn::SlotDecorator {

class ItemUnlocking {
  public:
    /// `host` gives the engine and names the decorator in log lines; the popup opens under
    /// `canvas`.
    ItemUnlocking(platform::Component& host, const platform::Ref<platform::SceneObject>& canvas)
        : host_(host), canvas_(canvas) {}

    /// True once the preference store holds "unlock:" + the item's name.
    bool IsUnlockedItem(const Item* item) const;
    /// Stores the item's "unlock:" key later this frame (deferred write, then a flush).
    void UnlockItem(const Item* item);
    /// Opens a copy of popupUnlockTemplate under the canvas; `onComplete` runs when the rewarded
    /// ad has been watched. While a popup is open the request and its action are dropped.
    void ShowUnlockPopup(std::function<void()> onComplete);
    /// The lock mark ("UnlockIcon") of the button grows, spins and flies off.
    void PlayLockMarkFx(platform::SceneObject& button);
    /// Puts every lock mark whose effect still plays back where the effect began and stops it,
    /// so a refill's placement is not overwritten a moment later.
    void SettleUnlockFx();
    /// For a scene that was not started: the popup template, its named parts and the canvas.
    platform::Result<> Check(const std::string& where) const;

    platform::Ref<Velmora::UnlockPopupUI> popupUnlockTemplate;  // set by the scene's author
    platform::Ref<Velmora::UnlockPopupUI> cachePopupUnlock;     // the open popup, none once closed

  private:
    platform::Component& host_;
    const platform::Ref<platform::SceneObject>& canvas_;
    // Lock-mark effects that may still play; every refill of the item panel settles them first.
    std::vector<std::weak_ptr<platform::TweenSequence>> unlockFxSequences_;
};

}  // namespace Quarn::SlotDecorator
