#include "platform/ui/ui_tweens.h"

#include "platform/ui/slider.h"
#include "platform/ui/visual.h"

namespace platform {

// Raw pointers in the lambdas are safe: a tween calls them only while its target lives.
Tween TweenAlpha(Ref<UiVisual> visual, float to, double duration) {
    UiVisual* v = visual.Get();
    return TweenFloat(
        Ref<Component>(visual), [v] { return v->Alpha(); }, [v](float a) { v->SetAlpha(a); }, to,
        duration);
}

Tween TweenSliderValue(Ref<UiSlider> slider, float to, double duration) {
    UiSlider* s = slider.Get();
    return TweenFloat(
        Ref<Component>(slider), [s] { return s->Value(); }, [s](float x) { s->SetValue(x); }, to,
        duration);
}

}  // namespace platform
