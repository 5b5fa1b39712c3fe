/*
 * Starts small scenes and checks which drag threshold the UiEvents on an object ends up with. Two
 * components write that number: the gesture source during creation, inside Start(), and the
 * component under test on the first frame, so the main test reads it both before and after
 * Steps(). The rounding helper is also tested directly, and the last test covers scenes where the
 * canvas or the event system is absent.
 */
#include "game/input/event_system_drag_fix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/input/gesture_fixture.h"
#include "platform/ui/events.h"

namespace gesture_test {
namespace {

using platform::UiEvents;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The drag-threshold component on the event system's object, a canvas of `scale` and, after
// them in the file, a gesture source whose creation step sets the threshold first.
json DragFixScene(float dragThreshold, float scale, bool withCanvas = true) {
    json fix = {{"component", "EventSystemDragFix"},
                {"fields", {{"dragThreshold", dragThreshold}}}};
    // Left out, the field stays unset, which the missing-canvas test relies on.
    if (withCanvas) fix["fields"]["rootCanvas"] = "/Canvas";
    return Scene({{{"name", "Events"}, {"components", {{{"component", "UiEvents"}}, fix}}},
                  CanvasObject("Canvas", scale, json::array()),
                  {{"name", "Gestures"},
                   {"components",
                    {{{"component", "TouchScreen"}, {"fields", {{"rootUICanvas", "/Canvas"}}}}}}}});
}

// `pixels` is the threshold after the first frame: 3 at scale 1.5 is 4.5, which rounds to 4.
struct FixCase {
    float dragThreshold, scale;
    int32_t pixels;
};

class DragFix : public GestureFixture, public ::testing::WithParamInterface<FixCase> {};

TEST_P(DragFix, StartStepSetsTheScaledThresholdOverTheGestureSourcesOne) {
    const FixCase c = GetParam();
    ASSERT_TRUE(Start(DragFixScene(c.dragThreshold, c.scale)));
    UiEvents* events = Get<UiEvents>("/Events");
    // The scene gives the gesture source no tolerance, so its default of 10 is scaled here. With
    // 7.5 at scale 1 the threshold goes from 10 to 8; in the first two cases both writers arrive
    // at the same number.
    const int32_t fromGestures = EventSystemDragFix::RoundHalfToEven(10 * c.scale);
    EXPECT_EQ(events->DragThreshold(), fromGestures) << "before the first frame";
    Steps();
    EXPECT_EQ(events->DragThreshold(), c.pixels);
    EXPECT_THAT(Errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DragFix,
                         ::testing::Values(FixCase{10, 1, 10}, FixCase{10, 1.25f, 12},
                                           FixCase{7.5f, 1, 8}, FixCase{2.5f, 1, 2},
                                           FixCase{0, 2, 0}, FixCase{3, 1.5f, 4}));

TEST(DragFixRounding, HalvesGoToTheEvenNeighbourAndTheEndsAreSafe) {
    struct Case {
        double in;
        int32_t out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN has no nearest integer and gives 0; values outside the 32-bit range stop at its ends.
    for (Case c :
         {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.49, 0}, Case{0.51, 1},
          Case{-0.5, 0}, Case{nan, 0}, Case{1e12, INT32_MAX}, Case{-1e12, INT32_MIN}})
        EXPECT_EQ(EventSystemDragFix::RoundHalfToEven(c.in), c.out) << c.in;
}

using DragFixMissing = GestureFixture;

TEST_F(DragFixMissing, WithoutItsCanvasOrEventSystemItSaysSoAndChangesNothing) {
    ASSERT_TRUE(Start(DragFixScene(30, 1, /*withCanvas=*/false)));
    Steps();
    EXPECT_EQ(Get<UiEvents>("/Events")->DragThreshold(), 10) << "the gesture source's value";

    // Start() builds a new engine but keeps the log, so the check below sees the errors of both
    // scenes in order. This scene has no canvas either, yet only the absent UiEvents is reported.
    ASSERT_TRUE(Start(
        Scene({{{"name", "Lone"},
                {"components",
                 {{{"component", "EventSystemDragFix"}, {"fields", {{"dragThreshold", 30}}}}}}}})));
    Steps();
    EXPECT_THAT(Errors(),
                ElementsAre("[EventSystemDragFix] rootCanvas is not set on /Events; the drag "
                            "threshold is left as it is",
                            "[EventSystemDragFix] no UiEvents on /Lone; the drag threshold is left "
                            "as it is"));
}

}  // namespace
}  // namespace gesture_test
