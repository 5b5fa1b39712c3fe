/*
 * Scales the configured drag threshold by the root canvas's scale factor once at start, then hands
 * the rounded result to the UiEvents on the same object. Both must be present, otherwise the
 * existing threshold stays.
 */
#include "game/input/event_system_drag_fix.h"

#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"

using namespace platform;

void EventSystemDragFix::Describe(FieldTable<EventSystemDragFix>& t) {
    t.Requires<UiEvents>();
    t.Field("rootCanvas", &EventSystemDragFix::rootCanvas);
    t.Field("dragThreshold", &EventSystemDragFix::dragThreshold);
}

int32_t EventSystemDragFix::RoundHalfToEven(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Clamping comes before the cast because converting an out-of-range double to int32_t is
    // undefined behaviour; infinities end here too.
    if (value <= lo) return std::numeric_limits<int32_t>::min();
    if (value >= hi) return std::numeric_limits<int32_t>::max();
    // Explicit, so the result does not depend on the floating-point rounding mode.
    double whole = std::floor(value);
    const double fraction = value - whole;
    // On an exact half the even neighbour wins: 2.5 floors to 2 and stays, 3.5 floors to 3 and
    // becomes 4, -2.5 floors to -3 and becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<int32_t>(whole);
}

void EventSystemDragFix::OnStart() {
    UiEvents* events = GetComponent<UiEvents>();
    if (!events) {
        Log::Error("[EventSystemDragFix] no UiEvents on " + Object().Path() +
                   "; the drag threshold is left as it is");
        return;
    }
    Canvas* canvas = rootCanvas.Get();
    if (!canvas) {
        Log::Error("[EventSystemDragFix] rootCanvas is not set on " + Object().Path() +
                   "; the drag threshold is left as it is");
        return;
    }
    const float pixels = dragThreshold * canvas->ScaleFactor();
    events->SetDragThreshold(RoundHalfToEven(pixels));
}
