/*
 * Pins the easing curves by value and by shape. The curves listed in kAll must hit both ends
 * exactly and hold them outside 0 to 1, sampled points check the formulas, and a sweep in 100
 * steps separates the curves that keep within the range from the one that passes it.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {
// The exact-ends test and the sweep walk this list, so a curve missing here goes unchecked by
// both.
constexpr Ease kAll[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack};
}

TEST(Ease, EveryCurveStartsAndLandsExactlyAndClampsOutsideTheRange) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(EaseValue(e, 0), 0.f);
        EXPECT_EQ(EaseValue(e, 1), 1.f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.f);
        EXPECT_EQ(EaseValue(e, 1.5f), 1.f);
    }
}

TEST(Ease, ShapesOfTheCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InOutQuad joins two halves: 2 * 0.25 * 0.25 = 0.125 on the way in, and 1 - 2 * 0.25 * 0.25 =
    // 0.875 on the way out.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},   {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},  {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutBack, 0.5f, 1.0877f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, AllButTheOvershootRiseSteadilyWithinTheRange) {
    for (Ease e : kAll) {
        float previous = 0, peak = 0;
        for (int i = 1; i <= 100; ++i) {
            float v = EaseValue(e, i / 100.f);
            peak = std::max(peak, v);
            if (e != Ease::OutBack) {
                EXPECT_GE(v, previous) << static_cast<int>(e) << " at " << i;
                EXPECT_LE(v, 1.f);
            }
            previous = v;
        }
        if (e == Ease::OutBack) {
            EXPECT_GT(peak, 1.05f) << "it overshoots before settling";
        }
    }
}
