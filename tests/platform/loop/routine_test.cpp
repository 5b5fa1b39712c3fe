/*
 * Tests when coroutines resume within the engine's frame and when their frames are freed.
 * Component routines are started through StartRoutine and append to a step list tagged with the
 * frame number, while free-standing tasks waiting on PostLateUpdate append to a shared global
 * list. Each test advances time with engine.Step() and then compares the whole list, so both order
 * and frame matter. Lifetime is observed through weak pointers to a resource that a suspended
 * routine holds.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/test_components.h"

using namespace platform;
using namespace testing_support;

namespace {

// Owns routines for the tests; records in which frame each step ran.
class Runner : public Component {
    PLATFORM_COMPONENT(Runner, Component)
    std::vector<std::string> steps;

    // Calling this only creates the routine; the body up to the first wait runs inside
    // StartRoutine, so nothing is recorded if the start is refused.
    Routine Waits(double seconds) {
        steps.push_back("begin@" + Frame());
        co_await WaitSeconds(seconds);
        steps.push_back("resumed@" + Frame());
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            steps.push_back("frame@" + Frame());
        }
    }
    // Copies the draw flag at the moment of resuming. Both pointers must stay valid until then, as
    // the routine keeps only the addresses.
    Routine AtEnd(bool* drawnBefore, const bool* drawn) {
        co_await EndOfFrame();
        *drawnBefore = *drawn;
        steps.push_back("end@" + Frame());
    }
    Routine RealTime(double seconds) {
        co_await WaitRealSeconds(seconds);
        steps.push_back("real@" + Frame());
    }
    // Holds a resource across its wait, so a leak of the frame shows under the sanitizers.
    Routine Holding(std::shared_ptr<int> resource) {
        // The parameter lives in the coroutine frame, so the resource is released when that frame
        // is destroyed, even though the wait never finishes.
        co_await WaitSeconds(1);
        steps.push_back("must not run " + std::to_string(*resource));
    }
    Routine StopsItself() {
        steps.push_back("before stop");
        // Stopping from inside does not cut off the running step; the routine ends at its next
        // wait.
        StopAllRoutines();
        steps.push_back("rest of this step still runs");
        co_await NextFrame();
        steps.push_back("must not run");
    }
    std::string Frame() { return std::to_string(GetEngine().Time().frameCount); }
};

// Marks when the engine draws, to order end-of-frame waits.
struct DrawMark : EngineModule {
    bool drawn = false;
    // Clearing the flag here means it is true only from drawing until the next frame begins.
    void BeginFrame(Engine&) override { drawn = false; }
    void Draw(Engine&) override { drawn = true; }
};

struct RoutineTest : ::testing::Test {
    Engine engine{[] {
        EngineConfig c;
        // Each Step() advances time by 0.2 seconds, which the frame numbers expected below depend
        // on.
        c.fixedDeltaTime = 0.2;
        return c;
    }()};
    // Must stay declared after engine, since members are initialised in declaration order.
    Runner* runner = engine.CreateObject("R")->AddComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, HalfSecondWaitInFramesOfAFifthResumesOnTheThirdFrame) {
    runner->StartRoutine(runner->Waits(0.5));
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@0"}))
        << "the first step runs at once";
    // Elapsed time goes 0.2, 0.4, 0.6, so the 0.5 second wait is first met on frame 3. The fourth
    // step would reveal a second resume.
    for (int i = 0; i < 4; ++i) engine.Step();
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@0", "resumed@3"}));
}

TEST_F(RoutineTest, NextFrameEndOfFrameAndRealTimeWaits) {
    auto* mark = static_cast<DrawMark*>(engine.AddModule(std::make_unique<DrawMark>()));
    bool drawnBefore = false;
    runner->StartRoutine(runner->Frames(2));
    runner->StartRoutine(runner->AtEnd(&drawnBefore, &mark->drawn));
    runner->StartRoutine(runner->RealTime(0.3));  // real time follows the fixed step
    engine.Step();
    engine.Step();
    engine.Step();
    EXPECT_TRUE(drawnBefore) << "an end-of-frame wait resumes after drawing";
    // 0.3 seconds is passed at 0.4, hence real@2. Within frame 1 the next-frame wait comes before
    // the end-of-frame one.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"frame@1", "end@1", "frame@2", "real@2"}));
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingDuringAWaitRunsNoFurtherStepAndFreesTheFrame) {
    auto resource = std::make_shared<int>(42);
    std::weak_ptr<int> watch = resource;
    // Moving leaves the routine as the sole owner; a copy kept here would stop the weak pointer
    // from ever expiring.
    runner->StartRoutine(runner->Holding(std::move(resource)));
    engine.Step();
    EXPECT_FALSE(watch.expired()) << "the suspended routine holds it";
    runner->StopAllRoutines();
    EXPECT_TRUE(watch.expired()) << "stopping frees the routine's frame at once";
    // Ten steps make 2 seconds, well past the 1 second wait, so a routine that survived would have
    // recorded its step.
    for (int i = 0; i < 10; ++i) engine.Step();
    EXPECT_TRUE(runner->steps.empty());
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerEndsItsRoutines) {
    std::vector<std::weak_ptr<int>> watches;
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_shared<int>(i);
        watches.push_back(r);
        runner->StartRoutine(runner->Holding(r));
    }
    runner->Object().SetActive(false);
    // Checked before any Step(): the frames are freed within SetActive itself.
    EXPECT_TRUE(watches[0].expired());
    EXPECT_TRUE(watches[1].expired());

    // The object has to be active again, because a routine does not start on an inactive one.
    runner->Object().SetActive(true);
    auto r = std::make_shared<int>(7);
    std::weak_ptr<int> w = r;
    runner->StartRoutine(runner->Holding(std::move(r)));
    engine.Destroy(&runner->Object());
    EXPECT_TRUE(w.expired());
    for (int i = 0; i < 8; ++i) engine.Step();
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnComponentFinishesItsStepAndEnds) {
    runner->StartRoutine(runner->StopsItself());
    for (int i = 0; i < 3; ++i) engine.Step();
    EXPECT_EQ(runner->steps,
              (std::vector<std::string>{"before stop", "rest of this step still runs"}));
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCannotStartOnASwitchedOffObject) {
    // Created before the start attempt so that the refusal message is captured.
    ScopedLogCapture log;
    runner->Object().SetActive(false);
    runner->StartRoutine(runner->Waits(1));
    EXPECT_TRUE(runner->steps.empty());
    EXPECT_TRUE(log->Contains("[routine] not started"));
}

namespace {

// Shared by several tests, so each clears it before recording.
std::vector<std::string> g_order;

// Runs at once up to the wait, unlike a Runner routine. The name is taken by value because the
// caller passes a temporary that is gone by the time the task resumes.
Task Deferred(Engine& engine, std::string name) {
    g_order.push_back("request " + name);
    co_await PostLateUpdate{engine};
    g_order.push_back("run " + name + "@" + std::to_string(engine.Time().frameCount));
}

class LateRecorder : public Component {
    PLATFORM_COMPONENT(LateRecorder, Component)
    std::string name;
    bool request = false;

  protected:
    void OnUpdate() override {
        if (request) {
            Deferred(GetEngine(), name + ".a");
            Deferred(GetEngine(), name + ".b");
            // Makes the request one-shot, so later frames add only the late entry.
            request = false;
        }
    }
    void OnLateUpdate() override { g_order.push_back("late " + name); }
};

Task Chained(Engine& engine) {
    co_await PostLateUpdate{engine};
    g_order.push_back("first@" + std::to_string(engine.Time().frameCount));
    co_await PostLateUpdate{engine};
    g_order.push_back("second@" + std::to_string(engine.Time().frameCount));
}

}  // namespace

TEST_F(RoutineTest, PostLateContinuationsRunInRequestOrderAfterEveryLateStep) {
    g_order.clear();
    auto* a = engine.CreateObject("A")->AddComponent<LateRecorder>();
    auto* b = engine.CreateObject("B")->AddComponent<LateRecorder>();
    a->name = "A";
    b->name = "B";
    engine.Step();
    // Drops what frame 1 recorded, so the list below holds frame 2 alone.
    g_order.clear();
    a->request = b->request = true;
    engine.Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"request A.a", "request A.b", "request B.a",
                                                 "request B.b", "late A", "late B", "run A.a@2",
                                                 "run A.b@2", "run B.a@2", "run B.b@2"}));

    g_order.clear();
    // Called between frames, it waits for the late stage of frame 3. Its second wait begins during
    // that stage and is served in frame 4.
    Chained(engine);
    engine.Step();
    engine.Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"late A", "late B", "first@3", "late A", "late B",
                                                 "second@4"}))
        << "a continuation requested at that stage waits for the next frame's";
}

TEST(RoutineTeardown, PendingContinuationsAndRoutinesAreFreedWithTheEngine) {
    auto resource = std::make_shared<int>(1);
    std::weak_ptr<int> watch = resource;
    {
        // The inner scope destroys the engine before the checks. No Step() is made, so both
        // coroutines are still suspended at that point.
        Engine e;
        auto* r = e.CreateObject("R")->AddComponent<Runner>();
        r->StartRoutine(r->Holding(std::move(resource)));
        g_order.clear();
        Deferred(e, "never");
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(g_order, (std::vector<std::string>{"request never"}));
}
