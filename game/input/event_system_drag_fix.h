#pragma once
// EventSystemDragFix: sets the drag threshold of the event system on its object from a value in
// UI units, scaled by the root canvas's factor, so that a press must travel the same share of
// the UI before a scroll view starts to scroll whatever the screen's size. It runs at the start
// step, after every creation step of the scene, so its value is the one that stays.
#include <cstdint>

#include "platform/core/ref.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace platform {
class Canvas;
}

class EventSystemDragFix : public platform::Component {
    PLATFORM_COMPONENT(EventSystemDragFix, platform::Component)
    static void Describe(platform::FieldTable<EventSystemDragFix>& t);

    /// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4);
    /// not-a-number gives 0 and the ends of the range are clamped.
    static int32_t RoundHalfToEven(double value);

    platform::Ref<platform::Canvas> rootCanvas;
    float dragThreshold = 0;  // UI units

  protected:
    void OnStart() override;
};
