// Pointer input through the event system: clicks, hit testing, drags and press bindings,
// driven headless through the input module as a mouse or a finger would.
#include "ui_fixture.h"

namespace ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UiEventsTest : public UiFixture {};

// Button's last path is the object handed to the press log, so an entry "Hit /Canvas/A" tells
// which button fired. Calls() keeps growing through a test, and later checks list the earlier
// entries too.
TEST_F(UiEventsTest, ClickPressesTheButtonUnderItAndOnlyIt) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A") + ", " +
                           Button("B", {100, 300, 200, 100}, "/Canvas/B"))));
    int heardA = 0, heardB = 0;
    Get<UiButton>("/Canvas/A")->AddListener([&] { ++heardA; });
    Get<UiButton>("/Canvas/B")->AddListener([&] { ++heardB; });
    Steps();

    Click({150, 150});
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/A"));
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardB, 0);

    Click({50, 50});  // nothing there
    // The last whole point inside B, whose rectangle ends at x = 300 and y = 400.
    Click({299, 399});
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/A", "Hit /Canvas/B"));
    EXPECT_EQ(heardB, 1);
}

TEST_F(UiEventsTest, PressGoesThroughAnImageThatIsNotHitTestable) {
    // Cover comes later in the hierarchy and so lies in front of Under. With false as its last
    // argument the image is drawn but lets presses through.
    ASSERT_TRUE(Load(Scene(Button("Under", {100, 100, 200, 100}, "/Canvas/Under") + ", " +
                           Box("Cover", {0, 0, 400, 400}, Image("#ff000080", false)))));
    Steps();
    Click({150, 150});
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/Under"));

    Get<UiImage>("/Canvas/Cover")->SetHitTestable(true);
    // The list of calls stays as it was: the cover now stops the press, although it has no button
    // of its own to react.
    Click({150, 150});
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/Under"))
        << "a hit-testable cover takes the press";
}

TEST_F(UiEventsTest, ReleaseElsewhereIsNoClickAndThePressedLookLastsWhileHeld) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A") + ", " +
                           Button("B", {100, 300, 200, 100}, "/Canvas/B"))));
    Steps();
    auto* image = Get<UiImage>("/Canvas/A");
    Press({150, 150});
    EXPECT_TRUE(Get<UiButton>("/Canvas/A")->IsHeld());
    // The pressed look shows in the drawn colour, while the colour set on the image stays white,
    // so releasing can restore it exactly.
    EXPECT_LT(image->DrawnColor().r, 1.f);
    EXPECT_EQ(image->GetColor(), (Color{1, 1, 1, 1})) << "the look must not overwrite the colour";
    // The pointer goes down on A and up on B. Neither may fire, since a click needs both ends on
    // the same button.
    MoveTo({150, 350});
    Release({150, 350});
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_FALSE(Get<UiButton>("/Canvas/A")->IsHeld());
    EXPECT_EQ(image->DrawnColor(), (Color{1, 1, 1, 1}));
}

TEST_F(UiEventsTest, NonInteractableButtonTakesThePressButDoesNothing) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A"))));
    Steps();
    Get<UiButton>("/Canvas/A")->SetInteractable(false);
    Click({150, 150});
    EXPECT_THAT(Calls(), IsEmpty());
    // A disabled button shows its state by drawing more faintly; the test relies on alpha, not on
    // a certain colour.
    EXPECT_LT(Get<UiImage>("/Canvas/A")->DrawnColor().a, 1.f);
}

// A list of buttons in a vertical scroll view; the drag starts on a button.
std::string ListScene() {
    std::string items;
    // Buttons are stacked downwards from the content's top at 700: B0 starts at 600, B1 at 500, B2
    // at 400, each 100 high.
    for (int i = 0; i < 8; ++i)
        items +=
            (i ? ", " : "") + Button("B" + std::to_string(i), {0, 700.f - 100 * (i + 1), 200, 100},
                                     "/Canvas/List/Content/B" + std::to_string(i));
    // The view is 300 high and the content 700, so 400 can be scrolled. At y = -400 the content's
    // top meets the view's top, 700 - 400 = 300, so the list starts at its beginning.
    return Scene(Box("List", {100, 100, 200, 300},
                     Image("#202020") + R"(, {"component": "UiScrollView", "fields": {
                                    "content": "/Canvas/List/Content", "horizontal": false}})",
                     Box("Content", {0, -400, 200, 700}, "", items)));
}

// One drag over the list: the threshold to set, how far up the pointer moves, and whether that
// must scroll instead of press.
struct DragCase {
    int threshold;
    float distance;
    bool scrolls;
};

class UiDragThreshold : public UiEventsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(UiDragThreshold, DragPastTheThresholdScrollsAndPressesNothing) {
    const DragCase& c = GetParam();
    ASSERT_TRUE(Load(ListScene()));
    auto* events = engine_->FindComponent<UiEvents>();
    events->SetDragThreshold(c.threshold);
    auto* content = Get<UiRect>("/Canvas/List/Content");
    Steps();
    // Read after the scene has run, so the comparison starts from the settled position.
    Vec2 start = content->AnchoredPosition();
    // B2 starts at 400 in the content, which lies at -400 in a view at 100, so on screen it covers
    // 100 to 200.
    Vec2 at{200, 150};  // on button B2
    Drag(at, at + Vec2{0, c.distance}, 4);
    bool moved = content->AnchoredPosition().y > start.y;
    EXPECT_EQ(moved, c.scrolls);
    // A drag of 20 ends at y = 170, still on B2, and counts as a click below a threshold of 30.
    // One of 40 ends at 190, within B2's starting place as well, so there it is the scrolling that
    // cancels the press.
    if (c.scrolls) {
        EXPECT_THAT(Calls(), IsEmpty());
    } else {
        EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/List/Content/B2"));
    }
    EXPECT_FALSE(Get<UiButton>("/Canvas/List/Content/B2")->IsHeld());
}

// Each threshold is tried from below and above, with distances well clear of the limit; at a
// threshold of 0 even a move of 2 is a drag.
INSTANTIATE_TEST_SUITE_P(Cases, UiDragThreshold,
                         ::testing::Values(DragCase{10, 6, false}, DragCase{10, 60, true},
                                           DragCase{30, 20, false}, DragCase{30, 40, true},
                                           DragCase{0, 2, true}));

TEST_F(UiEventsTest, DragThresholdIsReadableAndNeverNegative) {
    ASSERT_TRUE(Load(Scene("")));
    auto* events = engine_->FindComponent<UiEvents>();
    EXPECT_EQ(events->DragThreshold(), 10);
    // A negative threshold is stored as 0, the lowest one that makes sense as a distance.
    events->SetDragThreshold(-4);
    EXPECT_EQ(events->DragThreshold(), 0);
}

TEST_F(UiEventsTest, HitTestIsFrontFirstAcrossCanvasesAndSkipsClippedParts) {
    // Clip has no image and cannot be hit itself; it cuts Inside, which reaches from 500 to 800,
    // down to 500 to 600.
    ASSERT_TRUE(Load(Scene(Box("Back", {0, 0, 400, 400}, Image()) + ", " +
                           Box("Front", {0, 0, 400, 400}, Image()) + ", " +
                           Box("Clip", {500, 0, 100, 100}, R"({"component": "UiClip"})",
                               Box("Inside", {0, 0, 300, 100}, Image())))));
    SceneObject* top = engine_->CreateObject("Top");
    // A second canvas with a higher sorting order lies in front of the loaded one, so its image
    // must come first in the hits, whatever the order within the other canvas.
    top->AddComponent<Canvas>()->SetSortingOrder(5);
    top->AddComponent<UiHitTester>();
    SceneObject* over = engine_->CreateObject("Over", top);
    auto* r = over->AddComponent<UiRect>();
    // With anchors and pivot at the corner, the 50 by 50 image sits at the canvas's bottom left
    // and covers the point 10, 10.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetSize({50, 50});
    over->AddComponent<UiImage>();
    Steps();

    auto* events = UiEvents::Current(*engine_);
    ASSERT_NE(events, nullptr);
    PointerEventRecord record(events);
    record.position = {10, 10};
    std::vector<UiHit> hits;
    events->HitTestAll(record, hits);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.visual->Object().Name());
    EXPECT_THAT(names, ElementsAre("Over", "Front", "Back"));

    record.position = {550, 50};
    // The vector still holds three hits from the call before. Expecting exactly one here means
    // that HitTestAll replaces the contents and does not add to them.
    events->HitTestAll(record, hits);
    EXPECT_EQ(hits.size(), 1u);
    record.position = {650, 50};  // Inside reaches here, but its clip does not
    events->HitTestAll(record, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(events->IsOverUi({10, 10}));

    // The canvas's own hit tester sees only its canvas.
    hits.clear();
    // Asked directly, this tester must report Over and nothing from the other canvas, where Front
    // and Back fill the same corner. The vector is emptied by hand before this call.
    top->GetComponent<UiHitTester>()->HitTest(PointerEventRecord(events), hits);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(UiEventsTest, OnlyTheCurrentEventSystemReadsInput) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A"))));
    auto* first = Get<UiEvents>("/Events");
    auto* second = engine_->CreateObject("More Events")->AddComponent<UiEvents>();
    Steps();
    EXPECT_EQ(UiEvents::Current(*engine_), first);
    EXPECT_EQ(UiEvents::AllEnabled(*engine_).size(), 2u);
    // With two enabled event systems a single click must still give one call; if both read input,
    // the button would fire twice.
    Click({150, 150});
    EXPECT_EQ(Calls().size(), 1u);

    // Turning the current system off hands input to the next enabled one, with no further setup.
    At("/Events")->SetActive(false);
    EXPECT_EQ(UiEvents::Current(*engine_), second);
    Click({150, 150});
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(UiEventsTest, TouchesPressButtonsToo) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A"))));
    Steps();
    // Begin and end are pushed with a step between them, so the touch is held for a frame as a
    // finger would be.
    Push(ReplayKind::TouchBegin, {150, 150});
    Steps();
    Push(ReplayKind::TouchEnd, {150, 150});
    Steps(2);
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/A"));
}

TEST_F(UiEventsTest, ReplayedClickObjectFindsTheButtonOnScreen) {
    ASSERT_TRUE(Load(Scene(Button("A", {100, 100, 200, 100}, "/Canvas/A"))));
    Steps();
    // The click by object path depends on the engine finding where the object is on screen, so
    // that rectangle is checked first.
    auto r = engine_->ScreenRectOf(*At("/Canvas/A"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Rect{100, 100, 200, 100}));
    ReplayEvent e;
    e.kind = ReplayKind::ClickObject;
    e.object = "/Canvas/A";
    input_->Push(e);
    Steps(2);
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/A"));
}

TEST_F(UiEventsTest, WheelScrollsTheViewUnderThePointerAndStopsAtTheEnd) {
    ASSERT_TRUE(Load(ListScene()));
    auto* view = Get<UiScrollView>("/Canvas/List");
    view->SetWheelStep(100);
    Steps();
    float y0 = Get<UiRect>("/Canvas/List/Content")->AnchoredPosition().y;
    // The wheel event is pushed without a position, so the pointer must be over the list before it
    // arrives.
    Push(ReplayKind::MouseMove, {200, 200});
    ReplayEvent wheel;
    wheel.kind = ReplayKind::MouseWheel;
    wheel.dy = -1;  // towards the user: further down the list
    input_->Push(wheel);
    Steps();
    EXPECT_FLOAT_EQ(Get<UiRect>("/Canvas/List/Content")->AnchoredPosition().y, y0 + 100);
    // Ten more notches ask for 1000, but of the 400 available 100 is already used. The view must
    // stop at the bottom, which is position 0.
    for (int i = 0; i < 10; ++i) input_->Push(wheel), Steps();
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 0, 1e-4);
}

// --- press bindings ------------------------------------------------------------------------

TEST_F(UiEventsTest, BindingsFromTheFileRunInOrderThenListeners) {
    // Three forms of binding: a bare path with no argument, a target that names its component, and
    // a null argument, which the log shows as "Hit none".
    ASSERT_TRUE(Load(Scene(Box("A", {100, 100, 200, 100}, Image() + R"(,
        {"component": "UiButton", "fields": {"onPress": [
            {"target": "/Canvas", "method": "Ping"},
            {"target": {"object": "/Canvas", "component": "PressLog"}, "method": "Hit", "argument": "/Events"},
            {"target": "/Canvas", "method": "Hit", "argument": null}]}})"))));
    auto* button = Get<UiButton>("/Canvas/A");
    int first = button->AddListener([&] { Calls().push_back("listener 1"); });
    // Declared before the listener is added because the lambda captures it by reference; it
    // receives the real id before any click can run the lambda.
    int second = 0;
    second = button->AddListener([&] {
        Calls().push_back("listener 2");
        button->RemoveListener(second);  // removing itself while the press runs
    });
    EXPECT_NE(first, second);
    Steps();
    // The first click runs listener 2, which removes itself without disturbing the calls in
    // progress; the second click lists everything but that listener.
    Click({150, 150});
    Click({150, 150});
    EXPECT_THAT(Calls(), ElementsAre("Ping", "Hit /Events", "Hit none", "listener 1", "listener 2",
                                     "Ping", "Hit /Events", "Hit none", "listener 1"));
    button->RemoveAllListeners();
    EXPECT_EQ(button->ListenerCount(), 0u);
}

TEST_F(UiEventsTest, CopiesOfATemplateButtonPassThemselves) {
    ASSERT_TRUE(
        Load(Scene(Box("Panel", {0, 0, 720, 1280}, "",
                       Button("Stub", {0, 0, 100, 100}, "/Canvas/Panel/Stub", "", false)))));
    Steps();
    SceneObject* panel = At("/Canvas/Panel");
    SceneObject* copy = engine_->Instantiate(*At("/Canvas/Panel/Stub"), panel);
    copy->SetName("Copy");
    copy->SetActive(true);
    // Moved to cover 300 to 400 on both axes, clear of the template's corner, so the click at 350,
    // 350 can reach the copy and nothing else.
    Get<UiRect>("/Canvas/Panel/Copy")->SetAnchoredPosition({300, 300});
    Steps();
    Click({350, 350});
    EXPECT_THAT(Calls(), ElementsAre("Hit /Canvas/Panel/Copy"));
}

// A press binding as JSON text, and a piece of the message that loading it must give.
struct BadBinding {
    const char* binding;
    const char* error;
};

class UiBindingErrors : public UiEventsTest, public ::testing::WithParamInterface<BadBinding> {};

// A bad binding fails the whole load. The first error must name both the cause and the onPress
// field, so that the mistake can be found in the scene file.
TEST_P(UiBindingErrors, NameWhatIsWrong) {
    ScopedLogCapture quiet;
    std::string button = Box("A", {0, 0, 10, 10},
                             R"({"component": "UiButton", "fields": {"onPress": [)" +
                                 std::string(GetParam().binding) + "]}}");
    platform::Result<> r = LoadScene(Scene(button));
    ASSERT_FALSE(r.ok());
    // front() on an empty list is undefined, so the test stops here if the failure carries no
    // message.
    ASSERT_FALSE(r.errors().empty());
    EXPECT_NE(r.errors().front().find(GetParam().error), std::string::npos) << r.errors().front();
    EXPECT_NE(r.errors().front().find("onPress"), std::string::npos) << r.errors().front();
}

// The first two cases differ in how the target is given: a bare path searches the object's
// components and the message names the object, while a named component is the one blamed. The rest
// cover arguments, missing objects, missing or unknown keys, and a value that is no object at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiBindingErrors,
    ::testing::Values(
        BadBinding{R"({"target": "/Canvas", "method": "Nope"})",
                   "no component on \"/Canvas\" has a bindable method \"Nope\""},
        BadBinding{
            R"({"target": {"object": "/Canvas", "component": "PressLog"}, "method": "Nope"})",
            "PressLog has no bindable method \"Nope\""},
        BadBinding{R"({"target": "/Canvas", "method": "Ping", "argument": "/Events"})",
                   "method \"Ping\" of PressLog takes no argument"},
        BadBinding{R"({"target": "/Canvas", "method": "Hit", "argument": "/Nowhere"})",
                   "no object at path \"/Nowhere\""},
        BadBinding{R"({"target": "/Missing", "method": "Hit"})", "no object at path \"/Missing\""},
        BadBinding{R"({"method": "Hit"})", "needs a \"target\""},
        BadBinding{R"({"target": "/Canvas", "method": "Hit", "extra": 1})",
                   "unknown key \"extra\""},
        BadBinding{R"("Hit")", "expected a press binding"}));

TEST_F(UiEventsTest, BindingWhoseTargetIsGoneWarnsAndTheRestStillRun) {
    ASSERT_TRUE(Load(Scene(Box("Helper", {0, 0, 1, 1}, R"({"component": "PressLog"})") + ", " +
                           Box("A", {100, 100, 200, 100}, Image() + R"(,
        {"component": "UiButton", "fields": {"onPress": [
            {"target": "/Canvas/Helper", "method": "Ping"}, {"target": "/Canvas", "method": "Ping"}]}})"))));
    Steps();
    // Destroyed after loading, so the binding was valid when the file was read and loses its
    // target later.
    engine_->Destroy(At("/Canvas/Helper"));
    ScopedLogCapture log;
    Click({150, 150});
    // Helper and the canvas would each log the same "Ping", so a single entry shows that the dead
    // binding was skipped and the one after it still ran.
    EXPECT_THAT(Calls(), ElementsAre("Ping"));
    EXPECT_TRUE(log->Contains("[ui] /Canvas/A: the target of \"Ping\" is gone"))
        << log->Messages().size();
}

}  // namespace
}  // namespace ui_test
