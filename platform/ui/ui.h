#pragma once
// The UI toolkit, in one include:
//   Canvas, UiHitTester, UiClip    canvas.h      the screen-space root, its hit tester, clipping
//   UiRect                         rect.h        anchors, pivot, position and size
//   UiImage, UiText (UiVisual)     visual.h, text.h
//   UiButton, PressBinding         button.h
//   UiSlider                       slider.h
//   UiScrollView                   scroll_view.h
//   UiStackLayout, UiGridLayout    layout.h
//   UiEvents, PointerEventRecord   events.h      pointer input to the controls, hit testing
//   TweenAlpha, TweenSliderValue   ui_tweens.h
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/visual.h"

namespace platform {

/// Lets scene files name every UI kind (and the UI demo scene's components).
void RegisterUiComponents();

}  // namespace platform
