#pragma once
// The gesture source (press, drag, release, tap, cancelled tap). Only its settings and state
// exist so far, so the decorator can name and link it; its gestures and events come later,
// together with the canvas reference (rootUICanvas) they need.
#include "game/framework/checked_behaviour.h"
#include "platform/core/math.h"

namespace Quarn {

class TouchScreen : public CheckedBehaviour {
    PLATFORM_COMPONENT(TouchScreen, CheckedBehaviour)
    static void Describe(platform::FieldTable<TouchScreen>& t) {
        t.PrivateField("vTouchStart", &TouchScreen::vTouchStart).NotSerialized();
        t.PrivateField("vTouchLastPos", &TouchScreen::vTouchLastPos).NotSerialized();
        t.Field("tapTolerancePixels", &TouchScreen::tapTolerancePixels);
        t.Field("bIsDragging", &TouchScreen::bIsDragging).NotSerialized();
    }

    float tapTolerancePixels = 10;  // screen pixels a press may travel before it is a drag
    bool bIsDragging = false;

  protected:
    // It takes over the creation step: it is initialised only by the component that uses it.
    void OnCreate() override {}

  private:
    platform::Vec3 vTouchStart{};
    platform::Vec3 vTouchLastPos{};
};

}  // namespace Quarn
