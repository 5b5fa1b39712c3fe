/*
 * Checks what each kind of tween writes to its target, apart from sequence timing. Most tests hand
 * one linear tween to PlayHalfThenToEnd, which reads the value at half time and leaves the tween
 * finished, so a test can check both the path and the landing. The float tween runs by itself to
 * record each value it sets.
 */
#include "platform/tween/tween.h"

#include "support/test_components.h"
#include "tween_fixture.h"

using namespace platform;
using namespace tween_testing;

namespace {

struct TweenTest : TweenFixture {
    // Plays one tween from 0 s over 1 s in frames of 0.25 s; returns the value after frame 2.
    template <class Read>
    float PlayHalfThenToEnd(Tween tween, Read read) {
        engine.SetFixedDeltaTime(0.25);
        // The returned pointer is dropped at once; the sequence plays on without an owner here.
        tweens.NewSequence()->Insert(0, std::move(tween));
        Steps(2);
        float mid = read();
        Steps(2);
        return mid;
    }
};

}  // namespace

// No wrapping to the short way: the angle goes numerically to the target.
TEST_F(TweenTest, RotationTurnsTheWholeWayToItsTarget) {
    struct Case {
        float from, to, mid;
    };
    // Halfway values are plain averages: from 350 to 10 gives 180, where the short way through 0
    // would give 0 or 360. From 90 to -630 is two full turns back, with -270 in the middle.
    const Case cases[] = {{0, 360, 180}, {350, 10, 180}, {90, -630, -270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SceneObject* o = Object("Spinner");
        o->SetLocalRotation(c.from);
        float mid = PlayHalfThenToEnd(TweenLocalRotation(o, c.to, 1).SetEase(Ease::Linear),
                                      [&] { return o->LocalRotation(); });
        EXPECT_NEAR(mid, c.mid, 1e-3);
        // The angle is stored as given, so 360 must not come back as 0.
        EXPECT_EQ(o->LocalRotation(), c.to);
    }
}

TEST_F(TweenTest, UniformScaleMovesXAndYTogetherFromXAndKeepsZ) {
    SceneObject* o = Object("Badge");
    o->SetLocalScale({2, 3, 5});
    float midY = PlayHalfThenToEnd(TweenUniformScale(o, 4, 1).SetEase(Ease::Linear),
                                   [&] { return o->LocalScale().y; });
    // Both axes start from x = 2, so halfway to 4 is 3; starting y from its own 3 would give 3.5.
    EXPECT_NEAR(midY, 3, 1e-5);
    EXPECT_EQ(o->LocalScale(), Vec3(4, 4, 5));
}

TEST_F(TweenTest, LocalXLeavesYAndZAlone) {
    SceneObject* o = Object("Panel", {1, 2, 3});
    float midX = PlayHalfThenToEnd(TweenLocalX(o, -3, 1).SetEase(Ease::Linear),
                                   [&] { return o->LocalPosition().x; });
    EXPECT_NEAR(midX, -1, 1e-5);
    EXPECT_EQ(o->LocalPosition(), Vec3(-3, 2, 3));
}

TEST_F(TweenTest, FloatTweenDrivesAComponentValueThroughItsAccessors) {
    auto* holder = Object("Slider")->AddComponent<testing_support::Holder>();
    std::vector<float> seen;
    // The setter stores the value and records it in one expression, so seen holds what the
    // component was given.
    Tween t = TweenFloat(
        holder, [holder] { return holder->ratio; },
        [holder, &seen](float v) { seen.push_back(holder->ratio = v); }, 1, 1);
    tweens.NewSequence()->Insert(0, t.SetEase(Ease::OutBack));
    Steps(10);
    EXPECT_EQ(holder->ratio, 1.f);
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 1.f) << "the curve was applied";
}
