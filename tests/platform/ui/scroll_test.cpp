// Scroll views: velocity and inertia, the normalized position, the ends, and dragging.
#include <cmath>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// A 200 x 300 view at (100, 100) over a column of ten 100-unit rows (1000 tall), hung from the
// view's top; a row of ten 100-unit cells (1000 wide) when `horizontal`.
std::string ViewScene(const std::string& viewFields, bool horizontal = false) {
    // The cells are images, and their own positions do not matter because the stack layout places
    // them.
    std::string cells;
    for (int i = 0; i < 10; ++i)
        cells += (i ? ", " : "") + Box("C" + std::to_string(i), {0, 0, 100, 100}, Image());
    // Both variants pin the content at its starting edge and stretch it across the view. The size
    // of 0 along the scroll axis is replaced by the fitted length, and the pivot on the pinned
    // edge makes that length grow away from it. In the column the anchored y is therefore 0 at the
    // top and rises as later rows come into view.
    std::string content = horizontal ? R"({"name": "Content", "components": [
                  {"component": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                                                     "size": [0, 0]}},
                  {"component": "UiStackLayout", "fields": {"axis": "Horizontal", "fitWidth": true}}],
                 "children": [)" + cells + "]}"
                                     : R"({"name": "Content", "components": [
                  {"component": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "size": [0, 0]}},
                  {"component": "UiStackLayout", "fields": {"fitHeight": true}}],
                 "children": [)" + cells + "]}";
    // `viewFields` follows the content path directly, so it must be empty or begin with a comma.
    return Scene(Box("View", {100, 100, 200, 300},
                     Image("#101010") + R"(, {"component": "UiScrollView", "fields": {
                         "content": "/Canvas/View/Content")" +
                         viewFields + "}}",
                     content));
}

class UiScrollTest : public UiFixture {
  protected:
    UiScrollView* View() { return Get<UiScrollView>("/Canvas/View"); }
    // Returns a copy, so a position saved before a step can be compared with the one after it.
    Vec2 ContentAt() { return Get<UiRect>("/Canvas/View/Content")->AnchoredPosition(); }
};

TEST_F(UiScrollTest, AVelocityMovesTheContentAndDecays) {
    ASSERT_TRUE(Load(ViewScene(R"(, "horizontal": false)")));
    Steps();
    UiScrollView* view = View();
    // Starts at 350 of the 700 hidden units. A speed of 500 that decays at this rate covers about
    // 250 in all, so the content comes to rest before the end and only the decay is measured.
    view->SetVerticalNormalizedPosition(0.5f);
    view->SetVelocity({0, 500});
    Vec2 before = ContentAt();
    Steps();
    EXPECT_GT(ContentAt().y, before.y) << "a positive y velocity moves the content up";
    // One frame keeps 0.135^(1/60), about 97 %, of the speed: roughly 484.
    EXPECT_LT(view->Velocity().y, 500);
    EXPECT_GT(view->Velocity().y, 400);
    EXPECT_LT(view->VerticalNormalizedPosition(), 0.5f) << "showing entries further down";

    Steps(60);  // one second: a deceleration rate of 0.135 keeps 13.5 % of the speed
    // 61 frames have run by now, one more than a second, which gives about 65 instead of 67.5; the
    // tolerance of 5 covers that.
    EXPECT_NEAR(view->Velocity().y, 500 * 0.135f, 5);
    Steps(600);
    // Exactly zero: decay alone would only get ever closer to it, so the view has to cut off a
    // very small speed.
    EXPECT_EQ(view->Velocity(), (Vec2{0, 0}));
    Vec2 rest = ContentAt();
    uint64_t changes = engine_->ChangeCount();
    Steps(5);
    EXPECT_EQ(ContentAt(), rest);
    EXPECT_EQ(engine_->ChangeCount(), changes) << "a view at rest changes nothing";
}

struct VelocityCase {
    bool horizontal;
    Vec2 velocity;
    // Zero means no movement, as for a sideways velocity on a view that scrolls only vertically.
    Vec2 contentMoves;  // the sign of the content's movement on each axis
};

class UiScrollVelocity : public UiScrollTest, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(UiScrollVelocity, MovesTheContentTheWayItPoints) {
    const VelocityCase& c = GetParam();
    ASSERT_TRUE(Load(ViewScene(c.horizontal ? R"(, "vertical": false)" : R"(, "horizontal": false)",
                               c.horizontal)));
    Steps();
    // The middle leaves room both ways, so neither direction runs into an end within the ten
    // frames.
    View()->SetNormalizedPosition({0.5f, 0.5f});
    Vec2 before = ContentAt();
    View()->SetVelocity(c.velocity);
    Steps(10);
    Vec2 moved = ContentAt() - before;
    // Movement of up to half a unit counts as none, which keeps rounding from being read as a
    // direction.
    auto sign = [](float v) { return v > 0.5f ? 1.f : v < -0.5f ? -1.f : 0.f; };
    EXPECT_EQ(sign(moved.x), c.contentMoves.x);
    EXPECT_EQ(sign(moved.y), c.contentMoves.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiScrollVelocity,
                         ::testing::Values(VelocityCase{false, {0, 500}, {0, 1}},
                                           VelocityCase{false, {0, -500}, {0, -1}},
                                           VelocityCase{false, {500, 0}, {0, 0}},
                                           VelocityCase{true, {500, 0}, {1, 0}},
                                           VelocityCase{true, {-500, 0}, {-1, 0}}));

TEST_F(UiScrollTest, NormalizedPositionReadsBackWhatWasWritten) {
    ASSERT_TRUE(Load(ViewScene("")));
    Steps();
    UiScrollView* view = View();
    EXPECT_NEAR(view->VerticalNormalizedPosition(), 1, 1e-4) << "the content starts at its top";
    EXPECT_FLOAT_EQ(view->Viewport()->Width(), 200);
    EXPECT_FLOAT_EQ(Get<UiRect>("/Canvas/View/Content")->Height(), 1000);
    // Covers both ends and a value just short of one.
    for (float v : {0.25f, 0.f, 0.9999f, 1.f}) {
        view->SetVerticalNormalizedPosition(v);
        EXPECT_NEAR(view->VerticalNormalizedPosition(), v, 1e-4) << v;
    }
    view->SetVerticalNormalizedPosition(0.25f);
    // Position 1 is the top, so 0.25 leaves 0.75 * 700 = 525 units above the view.
    EXPECT_NEAR(ContentAt().y, 0.75f * 700, 1e-2) << "700 units hidden, three quarters above";
    // Content as wide as the view has nothing hidden across: writing there moves nothing.
    Vec2 before = ContentAt();
    view->SetHorizontalNormalizedPosition(0.7f);
    EXPECT_EQ(ContentAt(), before);
    EXPECT_EQ(view->HorizontalNormalizedPosition(), 0);
}

struct EndCase {
    ScrollMovement movement;
    // `overshoots` is about any frame on the way, `returns` about where the content stands after
    // the last one.
    bool overshoots, returns;
};

class UiScrollEnds : public UiScrollTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UiScrollEnds, PushedPastTheTop) {
    const EndCase& c = GetParam();
    ASSERT_TRUE(Load(ViewScene(R"(, "horizontal": false)")));
    View()->SetMovement(c.movement);
    Steps();
    // The content already starts at its top, so this velocity pushes it past the end from the
    // first frame.
    View()->SetVelocity({0, -3000});  // down: past the top
    float highest = 0;
    for (int i = 0; i < 120; ++i) {
        Steps();
        // The peak is kept frame by frame because an elastic view is back at 1 by the end, and its
        // overshoot would go unseen.
        highest = std::max(highest, View()->VerticalNormalizedPosition());
    }
    // The margin of 0.001 is 0.7 of the 700 hidden units.
    EXPECT_EQ(highest > 1.001f, c.overshoots) << highest;
    EXPECT_EQ(std::fabs(View()->VerticalNormalizedPosition() - 1) < 1e-3f, c.returns)
        << View()->VerticalNormalizedPosition();
    // An unrestricted view has no end to stop at, so its speed is left unchecked.
    if (c.returns) {
        EXPECT_EQ(View()->Velocity(), (Vec2{0, 0}));
    }
}

// Elastic passes the end and comes back, Clamped stops at it, and Unrestricted passes it and stays
// away.
INSTANTIATE_TEST_SUITE_P(Cases, UiScrollEnds,
                         ::testing::Values(EndCase{ScrollMovement::Elastic, true, true},
                                           EndCase{ScrollMovement::Clamped, false, true},
                                           EndCase{ScrollMovement::Unrestricted, true, false}));

TEST_F(UiScrollTest, DraggingMovesTheContentWithThePointerAndAFlingCarriesOn) {
    ASSERT_TRUE(Load(ViewScene(R"(, "horizontal": false)")));
    Steps();
    Vec2 before = ContentAt();
    // Up by 100 pixels in steps of 20; the drag starts after the first 20 (threshold 10).
    Press({200, 150});
    // Each move runs a frame of its own, so the view sees a steady drag of 20 units a frame, from
    // which the fling takes its speed.
    for (int i = 1; i <= 5; ++i) MoveTo({200, 150.f + 20 * i});
    // The first 20 of the 100 units go into passing the threshold and do not move the content.
    EXPECT_NEAR(ContentAt().y - before.y, 80, 1e-3);
    Release({200, 250});
    EXPECT_GT(View()->Velocity().y, 100) << "the drag leaves the content moving";
    float released = ContentAt().y;
    Steps(5);
    EXPECT_GT(ContentAt().y, released);
    // A press stops it.
    Press({200, 200});
    // Read after the press has had its frame, so what is checked is that the content stays put
    // while held.
    float held = ContentAt().y;
    Steps(3);
    EXPECT_FLOAT_EQ(ContentAt().y, held);
    Release({200, 200});
}

TEST_F(UiScrollTest, PulledPastAnEndItGivesLessThenSpringsBack) {
    ASSERT_TRUE(Load(ViewScene(R"(, "horizontal": false)")));
    Steps();
    Vec2 before = ContentAt();
    Press({200, 300});
    // Ten moves of 20 make 200 units; the first only starts the drag, which leaves the 180 named
    // below.
    for (int i = 1; i <= 10; ++i) MoveTo({200, 300.f - 20 * i});  // down, past the top
    // Pulling down lowers the anchored y, so the difference is taken this way round to be
    // positive.
    float pulled = before.y - ContentAt().y;
    EXPECT_GT(pulled, 20);
    EXPECT_LT(pulled, 150) << "rubber band: less than the 180 units dragged";
    Release({200, 100});
    // Two seconds for the spring to bring the content back to where it started.
    Steps(120);
    EXPECT_NEAR(ContentAt().y, before.y, 1e-3);
}

}  // namespace
}  // namespace ui_test
