#include "game/screen/unlock_popup_ui.h"

#include <string>

#include "game/ads/ad_manager.h"
#include "game/framework/scene_object_util.h"
#include "platform/core/log.h"
#include "platform/tween/sequence.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/visual.h"

namespace Velmora {

using namespace platform;

UiButton* UnlockPopupUI::BtnYes() const {
    return btnYes.Get();
}

UiButton* UnlockPopupUI::BtnNo() const {
    return btnNo.Get();
}

UiSlider* UnlockPopupUI::LoadingSlider() const {
    return loadingSlider.Get();
}

void UnlockPopupUI::Setup(std::function<void()> onCompleteAction) {
    onComplete = std::move(onCompleteAction);
    SceneObject* root = &Object();
    btnYes = SceneObjectUtil::FindComponentByName<UiButton>(root, "Button_yes");
    btnNo = SceneObjectUtil::FindComponentByName<UiButton>(root, "Button_no");
    loadingBar = SceneObjectUtil::FindSceneObjectByName(root, "LoadingBar", true);
    // Only below the bar: without one, the name lookup would search the whole scene.
    loadingSlider = loadingBar
                        ? SceneObjectUtil::FindComponentByName<UiSlider>(loadingBar.Get(), "Slider")
                        : nullptr;

    // The template has no fallback: each missing part is named, and the control that needs
    // it does nothing.
    const char* yesInert = "the yes control does nothing";
    bool canAnimate = true;
    auto need = [&](bool present, const std::string& what, const char* consequence) {
        if (present) return;
        Log::Error("[UnlockPopupUI] " + Object().Path() + " has no " + what + "; " + consequence);
        canAnimate = false;
    };
    auto hasImage = [](const Ref<UiButton>& b) {
        return b && b->Object().GetComponent<UiImage>() != nullptr;
    };
    need(static_cast<bool>(btnYes), "\"Button_yes\" with a button", yesInert);
    if (btnYes) need(hasImage(btnYes), "image on \"Button_yes\"", yesInert);
    need(static_cast<bool>(btnNo), "\"Button_no\" with a button", "neither answer does anything");
    if (btnNo) need(hasImage(btnNo), "image on \"Button_no\"", yesInert);
    need(static_cast<bool>(loadingBar), "\"LoadingBar\"", yesInert);
    if (loadingBar)
        need(static_cast<bool>(loadingSlider), "\"Slider\" with a slider under \"LoadingBar\"",
             yesInert);

    // The popup's own reference, so a press that arrives as it is being destroyed does nothing.
    Ref<UnlockPopupUI> self(this);
    if (btnYes && canAnimate)
        btnYes->AddListener([self] {
            if (UnlockPopupUI* popup = self.Get()) popup->OnYesPressed();
        });
    if (btnNo)
        btnNo->AddListener([self] {
            if (UnlockPopupUI* popup = self.Get()) popup->Close();
        });
}

void UnlockPopupUI::ShowItemIcon(const SpritePtr& sprite, Color tint) {
    UiImage* icon = SceneObjectUtil::FindComponentByName<UiImage>(&Object(), "ItemIcon");
    if (!icon) return;
    icon->SetSprite(sprite);
    icon->SetColor(tint);
    icon->Object().SetActive(sprite != nullptr);
}

void UnlockPopupUI::OnYesPressed() {
    UiButton* yes = btnYes.Get();
    UiButton* no = btnNo.Get();
    SceneObject* bar = loadingBar.Get();
    UiSlider* slider = loadingSlider.Get();
    UiImage* yesImage = yes ? yes->Object().GetComponent<UiImage>() : nullptr;
    UiImage* noImage = no ? no->Object().GetComponent<UiImage>() : nullptr;
    if (!yesImage || !noImage || !bar || !slider) return;  // parts removed since Setup

    // A press during an animation starts it again from the present look; the earlier one
    // stops, so only one ad is asked for.
    StopAnimation();
    Ref<SceneObject> yesObject(&yes->Object());
    Ref<SceneObject> noObject(&no->Object());
    auto sequence = Tweens::Of(GetEngine()).NewSequence();
    sequence->Insert(0, TweenLocalX(yesObject, 0, 1));
    sequence->Insert(0, TweenLocalTurn(yesObject, 360, 1));
    sequence->Insert(0, TweenAlpha(yesImage, 0.2f, 1));
    sequence->Insert(1, TweenUniformScale(yesObject, 0.2f, 0.5));
    sequence->Insert(0, TweenLocalX(noObject, 0, 1));
    sequence->Insert(0, TweenLocalTurn(noObject, -360, 1));
    sequence->Insert(0, TweenAlpha(noImage, 0.2f, 1));
    sequence->Insert(1, TweenUniformScale(noObject, 0.2f, 0.5));
    sequence->Insert(0, TweenUniformScale(bar, 1, 1));
    sequence->Insert(1, TweenSliderValue(slider, 1, 1));
    Ref<UnlockPopupUI> self(this);
    sequence->OnComplete([self] {
        if (!self) return;
        if (AdManager* ads = AdManager::Instance())
            ads->ShowReward([self](bool success) {
                if (UnlockPopupUI* popup = self.Get()) popup->OnRewardResult(success);
            });
    });
    sequence->Restart();
    sequence_ = std::move(sequence);
}

void UnlockPopupUI::OnRewardResult(bool success) {
    if (!success) {
        // The popup stays as the animation left it; both buttons still work.
        Log::Info("[UnlockPopupUI] 리워드 광고 시청 실패 또는 취소됨");
        return;
    }
    if (onComplete) onComplete();
    Close();
}

void UnlockPopupUI::Close() {
    StopAnimation();
    GetEngine().Destroy(&Object());
}

void UnlockPopupUI::StopAnimation() {
    if (sequence_) sequence_->Kill();
    sequence_.reset();
}

void UnlockPopupUI::OnDestroy() {
    // Closing while the yes animation runs cancels it, and with it the ad request.
    StopAnimation();
}

}  // namespace Velmora
