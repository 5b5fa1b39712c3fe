/*
 * Feeds touches and mouse events to a TouchScreen and compares the gesture events it raises,
 * written as text lines, with the expected ones. GestureScene builds the scene, Begin starts it
 * and attaches the log, and each pointer call then runs one frame, so the order of calls in a test
 * is also its timing. Take() empties the log, which lets one test check several gestures in turn.
 * The groups cover scaling at creation, filtering by the UI, the step from tap to drag, the
 * differences between finger and mouse, and scenes without a canvas or event system.
 */
#include "game/input/touch_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/input/gesture_fixture.h"
#include "platform/ui/events.h"

namespace gesture_test {
namespace {

using platform::ReplayKind;
using platform::UiEvents;
using Quarn::TouchScreen;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = std::vector<std::string>;

// Screen pixels of the scene below (at any canvas scale): the root canvas's panel covers the
// bottom strip and holds a button; a second canvas shows a badge in the top-left corner.
const Vec2 kEmpty{360, 640};
const Vec2 kOnPanel{100, 100};
// The button spans 500 to 600 across and 100 to 200 up, so this point lies inside both it and the
// panel.
const Vec2 kOnButton{550, 150};
const Vec2 kOnBadge{50, 1230};

// Event systems before and after the gesture source in the file, and a disabled one.
json GestureScene(float scale, float tolerance, bool withCanvas = true, bool withEvents = true) {
    // Dividing by the scale keeps the layout fixed on screen: at scale 2 the panel is 360 by 100
    // units, which again covers 720 by 200 pixels.
    const float u = 1 / scale;  // UI units per screen pixel
    json canvas = CanvasObject("Canvas", scale,
                               {UiBox("Panel", {0, 0}, {720 * u, 200 * u}, {Image()},
                                      {Button("Button", {500 * u, 100 * u}, {100 * u, 100 * u})})});
    // This canvas keeps scale 1 whatever `scale` is, so its badge needs no conversion.
    json overlay =
        CanvasObject("Overlay", 1, {UiBox("Badge", {0, 1180}, {100, 100}, {Image()})}, 5);
    json fields = {{"tapTolerancePixels", tolerance}};
    if (withCanvas) fields["rootUICanvas"] = "/Canvas";
    json objects = json::array();
    if (withEvents) {
        json early = EventSystem("Events");
        // A value no scaling case produces, so a test can tell whether the gesture source wrote
        // over it.
        early["components"][0]["fields"] = {{"dragThreshold", 99}};
        objects.push_back(early);
    }
    objects.push_back(canvas);
    objects.push_back(overlay);
    objects.push_back({{"name", "Gestures"},
                       {"components", {{{"component", "TouchScreen"}, {"fields", fields}}}}});
    if (withEvents) {
        // Placed after the gesture source in the file, so it shows that the threshold also reaches
        // an event system created later.
        objects.push_back(EventSystem("LateEvents"));
        objects.push_back({{"name", "Idle"},
                           {"components",
                            {{{"component", "UiEvents"},
                              {"enabled", false},
                              {"fields", {{"dragThreshold", 3}}}}}}});
    }
    return Scene(objects);
}

class TouchScreenTest : public GestureFixture {
  protected:
    // Can be called once per test for a fresh scene; the returned reference belongs to the current
    // engine and ends with the next Start().
    TouchScreen& Begin(float scale = 1, float tolerance = 10, bool withCanvas = true,
                       bool withEvents = true) {
        EXPECT_TRUE(Start(GestureScene(scale, tolerance, withCanvas, withEvents)));
        TouchScreen* t = Get<TouchScreen>("/Gestures");
        EXPECT_NE(t, nullptr);
        // Attached after creation and before any listener a test adds, so the log's tap listener
        // comes first and counts in ListenerCount().
        gestures.Attach(*t);
        return *t;
    }
    int32_t Threshold(const std::string& path) { return Get<UiEvents>(path)->DragThreshold(); }

    GestureLog gestures;
};

// --- creation ---------------------------------------------------------------------------------

struct ScaleCase {
    // `scaled` keeps its fraction while `threshold` is whole: 10 at scale 1.25 gives 12.5 and 12.
    float tolerance, scale;
    float scaled;
    int32_t threshold;  // halves go to the even neighbour
};

class TouchScreenCreation : public TouchScreenTest,
                            public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TouchScreenCreation, ScalesTheToleranceAndSetsEveryEnabledEventSystem) {
    const ScaleCase c = GetParam();
    TouchScreen& t = Begin(c.scale, c.tolerance);
    // The field is scaled in place, so after creation it holds screen pixels and no longer the
    // value from the scene.
    EXPECT_FLOAT_EQ(t.tapTolerancePixels, c.scaled);
    EXPECT_EQ(Threshold("/Events"), c.threshold);
    EXPECT_EQ(Threshold("/LateEvents"), c.threshold) << "not created yet, but enabled";
    EXPECT_EQ(Threshold("/Idle"), 3) << "a disabled event system is left alone";
    EXPECT_THAT(Errors(), IsEmpty());
}

// The last two cases land on 2.5 and 3.5, which round to 2 and 4; rounding halves up would give 3
// for the first.
INSTANTIATE_TEST_SUITE_P(Cases, TouchScreenCreation,
                         ::testing::Values(ScaleCase{10, 2, 20, 20},
                                           ScaleCase{10, 1.25f, 12.5f, 12},
                                           ScaleCase{1.25f, 2, 2.5f, 2},
                                           ScaleCase{1.75f, 2, 3.5f, 4}));

// Its own creation step validates nothing: the tolerance is checked only when a checked
// component on its object (here an item) passes its initialisation on to it.
TEST_F(TouchScreenTest, ToleranceIsValidatedOnlyWhenAnotherComponentInitialisesIt) {
    // `companion` adds an item to the gesture source's object. The case with tolerance 10 and an
    // item expects no errors, which shows that the item itself adds none.
    struct Case {
        float tolerance;
        bool companion;
        V errors;
    };
    const std::string where = " in TouchScreen on object Gestures. ";
    for (const Case& c :
         {Case{0, false, {}}, Case{10, true, {}},
          Case{0,
               true,
               {"tapTolerancePixels is 0" + where +
                "It can't be 0. You should set it to something != 0 in the Inspector"}},
          Case{-2,
               true,
               {"tapTolerancePixels is -2" + where +
                "It can't be < 0. You should set it to something >= 0 in the Inspector"}}}) {
        // Scale 1 leaves the tolerance as given, so the expected messages can quote the number of
        // the case.
        json scene = GestureScene(1, c.tolerance);
        if (c.companion)
            for (json& o : scene["objects"])
                if (o["name"] == "Gestures")
                    o["components"].push_back(
                        {{"component", "Item"}, {"fields", {{"neededSlots", {"Hat"}}}}});
        // The log outlives the engine, so without this each case would also see the errors of the
        // ones before it.
        log->Clear();
        ASSERT_TRUE(Start(scene));
        EXPECT_EQ(Errors(), c.errors) << c.tolerance << (c.companion ? " with an item" : "");
    }
}

// --- taps and the UI tests --------------------------------------------------------------------

TEST_F(TouchScreenTest, TapOnEmptySpaceGivesDownUpAndTapWhereTheTouchIs) {
    // Down arrives in the frame of the press; up and tap arrive together in the frame of the
    // release, up first.
    Begin();
    Touch(ReplayKind::TouchBegin, kEmpty);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 360,640"));
    Touch(ReplayKind::TouchEnd, kEmpty);
    EXPECT_THAT(gestures.Take(), ElementsAre("up 360,640", "tap 360,640"));

    Mouse(ReplayKind::MouseDown, {200, 700});
    Mouse(ReplayKind::MouseUp, {200, 700});
    EXPECT_THAT(gestures.Take(), ElementsAre("down 200,700", "up 200,700", "tap 200,700"));
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. An empty `expected` means that no event at all is raised.
struct UiCase {
    const char* name;
    bool touch;
    Vec2 where;
    V expected;
};

class TouchScreenUiTests : public TouchScreenTest, public ::testing::WithParamInterface<UiCase> {};

// Touches are tested against the root canvas only; the mouse against every canvas.
TEST_P(TouchScreenUiTests, FilterPressesReleasesAndTaps) {
    const UiCase c = GetParam();
    Begin();
    if (c.touch) {
        Touch(ReplayKind::TouchBegin, c.where);
        Touch(ReplayKind::TouchEnd, c.where);
    } else {
        Click(c.where);
    }
    EXPECT_EQ(gestures.Take(), c.expected);
}

// The badge tells the two inputs apart: the same point gives a full tap by finger and nothing by
// mouse.
INSTANTIATE_TEST_SUITE_P(Cases, TouchScreenUiTests,
                         ::testing::Values(UiCase{"TouchOnRootButton", true, kOnButton, {}},
                                           UiCase{"TouchOnRootPanel", true, kOnPanel, {}},
                                           UiCase{"TouchOnOtherCanvas",
                                                  true,
                                                  kOnBadge,
                                                  {"down 50,1230", "up 50,1230", "tap 50,1230"}},
                                           UiCase{"MouseOnRootButton", false, kOnButton, {}},
                                           UiCase{"MouseOnOtherCanvas", false, kOnBadge, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the tolerance ----------------------------------------------------------------------------

struct ToleranceCase {
    // `distance` is how far the pointer moves to the right, in screen pixels.
    const char* name;
    bool touch;
    float distance;
    V expected;
};

class TouchScreenTolerance : public TouchScreenTest,
                             public ::testing::WithParamInterface<ToleranceCase> {};

// Scale 2 makes the tolerance 20 pixels; a press becomes a drag only strictly beyond it.
TEST_P(TouchScreenTolerance, PressBecomesADragOnlyBeyondIt) {
    const ToleranceCase c = GetParam();
    Begin(2, 10);
    // Both points lie in empty space, so the UI filter plays no part and the distance alone
    // decides the outcome.
    const Vec2 from{100, 640}, to{100 + c.distance, 640};
    if (c.touch) {
        Touch(ReplayKind::TouchBegin, from);
        Touch(ReplayKind::TouchMove, to);
        Touch(ReplayKind::TouchEnd, to);
    } else {
        Mouse(ReplayKind::MouseDown, from);
        Mouse(ReplayKind::MouseMove, to);
        Mouse(ReplayKind::MouseUp, to);
    }
    EXPECT_EQ(gestures.Take(), c.expected);
}

// At 20 the press is still a tap, reported where it was released. At 21 it is a drag: the release
// gives up and then a last drag, which is 0,0 because the pointer has not moved since the frame
// before, and no tap follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchScreenTolerance,
    ::testing::Values(
        ToleranceCase{"Touch20", true, 20, {"down 100,640", "up 120,640", "tap 120,640"}},
        ToleranceCase{"Touch21",
                      true,
                      21,
                      {"down 100,640", "drag 21,0 @ 121,640", "up 121,640", "drag 0,0 @ 121,640"}},
        ToleranceCase{"Mouse20", false, 20, {"down 100,640", "up 120,640", "tap 120,640"}},
        ToleranceCase{"Mouse21",
                      false,
                      21,
                      {"down 100,640", "drag 21,0 @ 121,640", "up 121,640", "drag 0,0 @ 121,640"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- drags --------------------------------------------------------------------------------------

// The same motion by finger and by mouse, ending over the panel: the first drag of a touch
// carries only the movement since the previous touch frame, a mouse's all of it since the
// press; a touch drags only on frames it moved, the mouse on every held frame; the end of a
// touch drag is reported over UI, that of a mouse drag is not.
TEST_F(TouchScreenTest, TouchAndMouseDragsDiffer) {
    TouchScreen& t = Begin();
    Touch(ReplayKind::TouchBegin, {100, 640});
    // Five pixels is within the tolerance of 10, so nothing is raised, but the position is
    // remembered for the next movement.
    Touch(ReplayKind::TouchMove, {105, 640});
    Steps();
    // Now 20 pixels from the press, so the drag begins. Its first step is 120 - 105 = 15, whereas
    // the mouse below reports 120 - 100 = 20.
    Touch(ReplayKind::TouchMove, {120, 640});
    EXPECT_TRUE(t.bIsDragging);
    // A held finger that rests for a frame adds no line; the same pause with the mouse gives "drag
    // 0,0".
    Steps();
    Touch(ReplayKind::TouchMove, {130, 640});
    // Ends over the panel: up is held back, but the final drag of 100 - 640 = -540 is still
    // raised.
    Touch(ReplayKind::TouchEnd, {130, 100});
    EXPECT_FALSE(t.bIsDragging);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 100,640", "drag 15,0 @ 120,640",
                                             "drag 10,0 @ 130,640", "drag 0,-540 @ 130,100"));

    Mouse(ReplayKind::MouseDown, {100, 640});
    Mouse(ReplayKind::MouseMove, {105, 640});
    Steps();
    Mouse(ReplayKind::MouseMove, {120, 640});
    Steps();
    Mouse(ReplayKind::MouseMove, {130, 640});
    // Over the panel the mouse raises neither up nor a final drag, so a listener can't count on
    // either to learn that the drag ended; bIsDragging is cleared all the same.
    Mouse(ReplayKind::MouseUp, {130, 100});
    EXPECT_FALSE(t.bIsDragging);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 100,640", "drag 20,0 @ 120,640",
                                             "drag 0,0 @ 120,640", "drag 10,0 @ 130,640"));

    // Released outside UI, a mouse drag ends with the release and a final drag.
    Mouse(ReplayKind::MouseDown, {100, 640});
    Mouse(ReplayKind::MouseMove, {130, 640});
    Mouse(ReplayKind::MouseUp, {140, 640});
    EXPECT_THAT(gestures.Take(), ElementsAre("down 100,640", "drag 30,0 @ 130,640", "up 140,640",
                                             "drag 10,0 @ 140,640"));
}

// No down event for a press over UI, but it is tracked: it drags, and its release outside UI
// is reported with the final drag.
TEST_F(TouchScreenTest, PressThatBeganOverUiIsStillTracked) {
    Begin();
    Touch(ReplayKind::TouchBegin, kOnPanel);
    // Moves 300 pixels up and out of the panel, far beyond the tolerance, so the press turns into
    // a drag although no down was raised for it.
    Touch(ReplayKind::TouchMove, {100, 400});
    Touch(ReplayKind::TouchEnd, {100, 400});
    EXPECT_THAT(gestures.Take(),
                ElementsAre("drag 0,300 @ 100,400", "up 100,400", "drag 0,0 @ 100,400"));

    Mouse(ReplayKind::MouseDown, kOnPanel);
    Mouse(ReplayKind::MouseMove, {100, 400});
    Mouse(ReplayKind::MouseUp, {100, 400});
    EXPECT_THAT(gestures.Take(),
                ElementsAre("drag 0,300 @ 100,400", "up 100,400", "drag 0,0 @ 100,400"));
}

TEST_F(TouchScreenTest, CancelledTouchGivesOnlyTheCancelledTapAndOnlyOutsideUi) {
    TouchScreen& t = Begin();
    Touch(ReplayKind::TouchBegin, kEmpty);
    Touch(ReplayKind::TouchMove, {400, 640});
    // Cancelling in the middle of a drag gives neither up nor a final drag; listeners hear only
    // the cancelled tap.
    Touch(ReplayKind::TouchCancel, {400, 640});
    EXPECT_FALSE(t.bIsDragging);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 360,640", "drag 40,0 @ 400,640", "cancel"));

    Touch(ReplayKind::TouchBegin, kEmpty);
    // Over the panel even that event is held back, so the down has no closing event.
    Touch(ReplayKind::TouchCancel, kOnPanel);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 360,640"));
}

TEST_F(TouchScreenTest, OnlyTheFirstTouchCountsAndTheMouseWaitsWhileOneIsDown) {
    Begin();
    Touch(ReplayKind::TouchBegin, kEmpty, 0);
    Touch(ReplayKind::TouchBegin, {200, 900}, 1);
    Touch(ReplayKind::TouchMove, {300, 1000}, 1);
    // Pressed while the first finger is still down, so it raises nothing. The button is never
    // released, and no frame runs after the last touch ends, so the test doesn't cover what a held
    // mouse does then.
    Mouse(ReplayKind::MouseDown, {500, 900});
    Touch(ReplayKind::TouchEnd, {300, 1000}, 1);
    // The first finger never moved, so its release is still a tap, whatever the second finger did.
    Touch(ReplayKind::TouchEnd, kEmpty, 0);
    EXPECT_THAT(gestures.Take(), ElementsAre("down 360,640", "up 360,640", "tap 360,640"));
}

TEST_F(TouchScreenTest, ListenersRunInSubscriptionOrderAndMayLeaveWhileItRuns) {
    TouchScreen& t = Begin();
    V calls;
    // Declared before the first listener, which captures it by reference: the id is known only
    // once the second listener has subscribed.
    int second = 0;
    t.OnTapEvent.Subscribe([&](Vec3) {
        calls.push_back("first");
        t.OnTapEvent.Unsubscribe(second);
    });
    second = t.OnTapEvent.Subscribe([&](Vec3) { calls.push_back("second"); });
    t.OnTapEvent.Subscribe([&](Vec3) { calls.push_back("third"); });
    Touch(ReplayKind::TouchBegin, kEmpty);
    Touch(ReplayKind::TouchEnd, kEmpty);
    EXPECT_THAT(calls, ElementsAre("first", "third")) << "a listener removed meanwhile is skipped";
    EXPECT_EQ(t.OnTapEvent.ListenerCount(), 3u) << "the log's own listener and two of ours";
}

// --- what the scene left out --------------------------------------------------------------------

TEST_F(TouchScreenTest, WithoutItsCanvasTouchesGoToTheWorldAndItSaysSoOnce) {
    // Scale 2 would turn 10 into 20 if the canvas were set, so the unchanged 10 shows that scaling
    // was skipped; the 99 from the scene stays for the same reason.
    TouchScreen& t = Begin(2, 10, /*withCanvas=*/false);
    EXPECT_FLOAT_EQ(t.tapTolerancePixels, 10) << "not scaled";
    EXPECT_EQ(Threshold("/Events"), 99);
    // Two taps, so that a message repeated for each touch would show up in the exact list of
    // errors below. Of the two messages expected there, one is about scaling and the other about
    // testing touches.
    for (int i = 0; i < 2; ++i) {
        Touch(ReplayKind::TouchBegin, kOnButton);
        Touch(ReplayKind::TouchEnd, kOnButton);
    }
    // The point lies on the button, yet both taps come through whole, as there is no root canvas
    // to test against.
    EXPECT_THAT(gestures.Take(), ElementsAre("down 550,150", "up 550,150", "tap 550,150",
                                             "down 550,150", "up 550,150", "tap 550,150"));
    EXPECT_THAT(Errors(),
                ElementsAre("[TouchScreen] rootUICanvas is not set on /Gestures; the tap tolerance "
                            "is not scaled and no drag threshold is set",
                            "[TouchScreen] rootUICanvas is not set on /Gestures; touches are not "
                            "tested against the UI"));
}

TEST_F(TouchScreenTest, WithoutAnEventSystemTheMouseGoesToTheWorldAndItSaysSoOnce) {
    Begin(1, 10, true, /*withEvents=*/false);
    Click(kOnButton);
    Click(kOnButton);
    // Down, up and tap for each of the two clicks, although both land on the button.
    EXPECT_EQ(gestures.Take().size(), 6u);
    EXPECT_THAT(Errors(), ElementsAre("[TouchScreen] no UI event system is enabled; the mouse on "
                                      "/Gestures is not tested against the UI"));
}

}  // namespace
}  // namespace gesture_test
