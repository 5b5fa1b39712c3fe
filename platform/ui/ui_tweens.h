#pragma once
// Tweens of UI values for the tween library's sequences (platform/tween/sequence.h).
#include "platform/tween/tween.h"

namespace platform {

class UiVisual;
class UiSlider;

/// The alpha of an image's (or a text's) colour, from its alpha when the tween starts.
Tween TweenAlpha(Ref<UiVisual> visual, float to, double duration);
/// A slider's value (clamped into [0, 1] as the slider does).
Tween TweenSliderValue(Ref<UiSlider> slider, float to, double duration);

}  // namespace platform
