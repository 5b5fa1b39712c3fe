#pragma once
// Tap to unequip: a touch-down on an equipped item of the figure asks whether to take it off.
// Also the reset button and the back key, the screen's other ways out of an outfit.
#include <vector>

#include "game/dressup/item.h"
#include "game/dressup/outfit.h"
#include "game/input/touch_screen.h"
#include "game/screen/panels.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/physics/colliders.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

class TapToUnequip {
  public:
    /// `host` owns the figure's `camera` and names the decorator in log lines.
    TapToUnequip(platform::Component& host, const platform::Ref<platform::Camera>& camera,
                 Outfit& outfit, Panels& panels)
        : host_(host), camera_(camera), outfit_(outfit), panels_(panels) {}

    /// Listens to the source's touch-downs (the host's enable); a second call for the same
    /// source changes nothing.
    void Listen(TouchScreen* source);
    void StopListening();
    /// The back key (Escape on a keyboard) leaves at once: no question, nothing extra saved.
    void HandleBackKey();

    /// A touch-down on the scene (screen pixels): finds the item under it and, when it is
    /// equipped and may be taken off without a replacement, opens popupUnequipQ for it.
    void HandleOnTouchDownEvent(platform::Vec3 tapPos);
    /// The frontmost sprite renderer on an object whose collider holds the touched point.
    platform::SpriteRenderer* GetFrontmostSpriteAtTapPos(platform::Vec3 tapPos);
    /// The sprite renderer (on a collider's own object) of the highest sorting order; equal
    /// orders keep the earlier collider's. None when no collider's object has one.
    static platform::SpriteRenderer* GetFrontmostSpriteFromColliders(
        const std::vector<platform::Collider*>& colliders);
    /// The question's answer: closes it; with true takes the target off if it still may be.
    void OnUnequipItemA(bool wantsToUnequip);
    /// Start-up: the question starts closed.
    void CloseQuestion();
    /// The reset button: the default outfit, then an interstitial unless ads are removed.
    void OnBtnResetPressed();
    /// For a scene that was not started: the question's popup and image.
    platform::Result<> Check(const std::string& where) const;

    // Set by the scene's author.
    platform::Ref<platform::SceneObject> popupUnequipQ;
    platform::Ref<platform::UiImage> imgItemToUnequip;

    // The question's target; none once answered.
    platform::Ref<Item> displayedItemToUnequip;

  private:
    // An equipped item (template or displayed instance) none of whose slots is essential.
    bool CanOfferToUnequip(const Item* item) const;

    platform::Component& host_;
    const platform::Ref<platform::Camera>& camera_;
    Outfit& outfit_;
    Panels& panels_;
    // The gesture source listened to, and the subscription's id.
    platform::Ref<TouchScreen> touchDownSource_;
    int touchDownSubscription_ = 0;
};

}  // namespace Quarn::SlotDecorator
