#pragma once
// UnlockPopupUI: the popup that offers a rewarded ad for a locked item. It sits on the root of
// the popup template; the decorator copies the template under the canvas and calls Setup on
// the copy. Yes plays a two-second animation (the buttons spin away, the loading bar fills)
// and then asks the ad manager for a rewarded ad; the reward runs the completion action and
// closes the popup. No closes it at once.
//
// The template must contain, somewhere below its root: "Button_yes" and "Button_no", each with
// a button and an image; "LoadingBar", with "Slider" (a slider) below it. An image named
// "ItemIcon" shows the item on offer.
#include <functional>
#include <memory>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"

namespace platform {
class TweenSequence;
class UiButton;
class UiSlider;
}  // namespace platform

namespace Velmora {

class UnlockPopupUI : public platform::Component {
    PLATFORM_COMPONENT(UnlockPopupUI, platform::Component)

    /// Keeps `onComplete` (may be empty) for a granted reward, finds the named parts and
    /// wires the two buttons. Each missing part is logged and its part of the popup is inert.
    void Setup(std::function<void()> onComplete);
    /// Destroys the popup's own object; whatever it started stops with it.
    void Close();
    /// Shows what is offered on the image named "ItemIcon" below the popup's root, if the
    /// template has one (a popup without it shows no picture of the item).
    void ShowItemIcon(const platform::SpritePtr& sprite, platform::Color tint);

    // The parts Setup found; none until then, or when the template lacks them.
    platform::UiButton* BtnYes() const;
    platform::UiButton* BtnNo() const;
    platform::SceneObject* LoadingBar() const { return loadingBar.Get(); }
    platform::UiSlider* LoadingSlider() const;

  protected:
    void OnDestroy() override;

  private:
    void OnYesPressed();
    void OnRewardResult(bool success);
    void StopAnimation();

    platform::Ref<platform::UiButton> btnYes;
    platform::Ref<platform::UiButton> btnNo;
    platform::Ref<platform::SceneObject> loadingBar;
    platform::Ref<platform::UiSlider> loadingSlider;
    std::function<void()> onComplete;
    // The yes animation playing now; a new press replaces it, closing kills it.
    std::shared_ptr<platform::TweenSequence> sequence_;
};

}  // namespace Velmora
