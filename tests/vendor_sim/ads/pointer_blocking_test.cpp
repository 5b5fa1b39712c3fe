// Input's pointer blocking, which the ad overlay uses while a full-screen ad is up.
#include <gtest/gtest.h>

#include "platform/input/input.h"

using namespace platform;

namespace {

// Lists what Touches() reports as "id:phase" entries joined by single spaces, so two touches would
// read "0:began 1:ended". An empty string means no touch is visible.
std::string Visible(const Input& in) {
    std::string s;
    for (const Touch& t : in.Touches())
        s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + TouchPhaseName(t.phase);
    return s;
}

TEST(InputPointerBlocking, PressesBegunWhileBlockedStayHiddenUntilTheyLift) {
    EngineConfig c;
    c.fixedDeltaTime = 0.1;
    Engine engine(c);
    Input& in = *static_cast<Input*>(engine.AddModule(std::make_unique<Input>(engine)));
    // The frame passed here has to match the Step() that follows, counted from 1. Each event
    // carries dy = 1, so a wheel delta of 0 below can only come from the blocking.
    auto at = [&](uint64_t frame, ReplayKind kind, int id = 0) {
        ReplayEvent e;
        e.frame = frame;
        e.kind = kind;
        e.id = id;
        e.x = 10;
        e.y = 10;
        e.dy = 1;
        in.Push(e);
    };
    at(1, ReplayKind::TouchBegin, 0);
    engine.Step();  // 1
    EXPECT_EQ(Visible(in), "0:began");

    in.SetPointerBlocked(true);
    at(2, ReplayKind::TouchBegin, 1);
    at(2, ReplayKind::MouseDown);
    at(2, ReplayKind::MouseWheel);
    engine.Step();  // 2
    EXPECT_EQ(Visible(in), "0:stationary") << "a press from before the block keeps reporting";
    EXPECT_EQ(in.FindTouch(1), nullptr);
    // Finger 1 still counts in the unblocked list, beside finger 0.
    EXPECT_EQ(in.UnblockedTouches().size(), 2u);
    EXPECT_FALSE(in.MouseWentDown());
    EXPECT_EQ(in.WheelDelta().y, 0);

    in.SetPointerBlocked(false);
    // Lifting the block does not reveal finger 1 or the held mouse button, as both went down under
    // it.
    at(3, ReplayKind::TouchEnd, 0);
    at(3, ReplayKind::MouseUp);
    engine.Step();  // 3
    EXPECT_EQ(Visible(in), "0:ended");
    EXPECT_FALSE(in.MouseWentUp()) << "its press was hidden";
    EXPECT_TRUE(in.UnblockedMouseWentUp());
    at(4, ReplayKind::TouchEnd, 1);
    engine.Step();  // 4
    EXPECT_EQ(Visible(in), "");
    // Finger 1 lifted in frame 4, so its id starts afresh.
    at(5, ReplayKind::TouchBegin, 1);
    at(5, ReplayKind::MouseDown);
    engine.Step();  // 5
    EXPECT_EQ(Visible(in), "1:began") << "a new press with the same finger id";
    EXPECT_TRUE(in.MouseWentDown());
}

}  // namespace
