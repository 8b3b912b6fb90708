// Properties of the easing curves: where they start and end, which stay
// inside 0..1 and only rise, which overshoot, a few known values, and the
// mirror relations between the in, out and in-out forms of each family.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/tween/ease.h"

namespace orin::tween {
namespace {

// Fine enough to catch a small dip: neighbouring samples are 0.0005 apart.
constexpr int kSamples = 2000;

float Sample(int i) { return static_cast<float>(i) / static_cast<float>(kSamples); }

// One easing shape in its three forms, with flags that choose which properties are checked. A
// false flag only skips a check; it does not claim that the property fails.
struct Family {
    const char* name;
    Ease in, out, inOut;
    bool monotonic;     // rises from 0 to 1 without leaving 0..1
    bool mirroredHalf;  // InOut(t) = In(2t) / 2 on the first half
};

// Linear is missing because it has no in, out and in-out forms; the monotonic check adds it by
// hand. A new family has to be added here, with the array size raised, to be covered by the loops
// over this table.
constexpr std::array<Family, 10> kFamilies{{
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true, false},
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true, true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true, false},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true, true},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false, false},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false, false},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, false, true},
}};

TEST(EaseCurves, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so its values have to run from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        const EaseFunction f = GetEaseFunction(ease);
        // The raw curve, not just Evaluate's pinned ends: tweens of sequences
        // read the curve near both ends too.
        EXPECT_NEAR(f(0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(f(1.0f), 1.0f, 1e-5f);
        // The tolerance has to admit steep ends. A circular out curve starts vertically: at 1e-4
        // it is already sqrt(1 - (1 - 1e-4)^2), about 0.0141, which still fits under 0.02.
        EXPECT_NEAR(f(1e-4f), 0.0f, 2e-2f) << "jumps at the start";
        EXPECT_NEAR(f(1.0f - 1e-4f), 1.0f, 2e-2f) << "jumps at the end";
        // Evaluate is compared exactly, unlike the raw curve above, because a finished tween must
        // land on its end value without a rounding rest.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    }
    EXPECT_EQ(EaseName(Ease::OutCubic), "OutCubic");
}

TEST(EaseCurves, MonotonicFamiliesRiseInsideTheUnitRange) {
    std::array<Ease, 1> linear{Ease::Linear};
    // A failed ASSERT returns from the lambda only, so one bad curve does not keep the following
    // ones from being checked.
    auto check = [](Ease ease) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        const EaseFunction f = GetEaseFunction(ease);
        float previous = f(0.0f);
        for (int i = 1; i <= kSamples; ++i) {
            const float v = f(Sample(i));
            // The slack of 1e-6 lets float rounding pass where a curve is almost flat.
            ASSERT_GE(v, previous - 1e-6f) << "falls at t=" << Sample(i);
            ASSERT_GE(v, -1e-6f);
            ASSERT_LE(v, 1.0f + 1e-6f);
            previous = v;
        }
    };
    check(linear[0]);
    for (const Family& family : kFamilies) {
        if (!family.monotonic) continue;
        check(family.in);
        check(family.out);
        check(family.inOut);
    }
}

TEST(EaseCurves, BackAndElasticOvershootWhileBounceStaysInRange) {
    auto range = [](Ease ease) {
        const EaseFunction f = GetEaseFunction(ease);
        // The search starts with the unit range itself, so lo stays exactly 0 and hi exactly 1
        // when a curve does not leave it. That is why these two can be compared without a
        // tolerance below.
        float lo = 0.0f, hi = 1.0f;
        bool falls = false;
        float previous = f(0.0f);
        for (int i = 1; i <= kSamples; ++i) {
            const float v = f(Sample(i));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // Once set it stays set: a single drop between neighbours marks the curve as falling.
            falls = falls || v < previous - 1e-6f;
            previous = v;
        }
        struct R {
            float lo, hi;
            bool falls;
        };
        return R{lo, hi, falls};
    };
    // Back pulls back by about 10 % before it goes (in) or overshoots by as
    // much (out); in-out does both, each by the same amount.
    EXPECT_NEAR(range(Ease::InBack).lo, -0.1f, 0.01f);
    EXPECT_EQ(range(Ease::InBack).hi, 1.0f);
    EXPECT_NEAR(range(Ease::OutBack).hi, 1.1f, 0.01f);
    EXPECT_EQ(range(Ease::OutBack).lo, 0.0f);
    EXPECT_NEAR(range(Ease::InOutBack).lo, -0.1f, 0.01f);
    EXPECT_NEAR(range(Ease::InOutBack).hi, 1.1f, 0.01f);

    for (Ease ease : {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        const auto r = range(ease);
        EXPECT_TRUE(r.falls);
        // Either side will do, since the in form dips below 0, the out form rises above 1 and
        // in-out may do both.
        EXPECT_TRUE(r.lo < -0.01f || r.hi > 1.01f);
    }
    // The peak lies near t = 0.15, where the sine is 1: 2^-1.5 * sin(0.075 * 2pi / 0.3) + 1 is
    // about 1.354. The in form mirrors it, with a low near -0.354.
    EXPECT_GT(range(Ease::OutElastic).hi, 1.3f);
    EXPECT_LT(range(Ease::InElastic).lo, -0.3f);

    for (Ease ease : {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        const auto r = range(ease);
        EXPECT_TRUE(r.falls) << "a bounce falls back between its hops";
        EXPECT_GE(r.lo, -1e-6f);
        EXPECT_LE(r.hi, 1.0f + 1e-6f);
    }
}

TEST(EaseCurves, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Some entries follow from others. InOutCubic at 0.25 is half of InCubic at 0.5, 0.125 / 2 =
    // 0.0625, and at 0.75 it is 1 - 0.0625. InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.29289322f},     // 1 - cos(pi/4)
        {Ease::OutSine, 0.5f, 0.70710678f},    // sin(pi/4)
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InExpo, 0.5f, 0.03125f},        // 2^-5
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.13397460f},     // 1 - sqrt(3/4)
        {Ease::OutCirc, 0.5f, 0.86602540f},
        {Ease::InBack, 0.5f, -0.08769750f},    // t^2 ((s+1) t - s)
        {Ease::OutBack, 0.5f, 1.08769750f},
        {Ease::OutBounce, 0.5f, 0.765625f},    // second hop: 7.5625 (0.5 - 1.5/2.75)^2 + 0.75
        {Ease::OutBounce, 0.2f, 0.3025f},      // first hop: 7.5625 t^2
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.5f, 1.015625f},   // 2^-5 sin(0.425 * 2pi / 0.3) + 1
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetEaseFunction(c.ease)(c.t), c.expected, 2e-5f) << EaseName(c.ease) << " at " << c.t;
    }
    // Every symmetric in-out curve passes the middle at one half.
    for (const Family& family : kFamilies) {
        // Follows from the symmetry f(t) = 1 - f(1 - t): at one half it reads f = 1 - f, which
        // only 0.5 satisfies.
        EXPECT_NEAR(GetEaseFunction(family.inOut)(0.5f), 0.5f, 1e-5f) << family.name;
    }
}

TEST(EaseCurves, OutMirrorsInAndInOutJoinsBothHalves) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const EaseFunction in = GetEaseFunction(family.in);
        const EaseFunction out = GetEaseFunction(family.out);
        const EaseFunction inOut = GetEaseFunction(family.inOut);
        for (int i = 0; i <= 100; ++i) {
            const float t = static_cast<float>(i) / 100.0f;
            // The out form is the in form turned by half a circle. For the quadratic at 0.25: 1 -
            // 0.75^2 = 0.4375, which is what OutQuad gives.
            ASSERT_NEAR(out(t), 1.0f - in(1.0f - t), 1e-4f) << "t=" << t;
            // The in-out curve is point-symmetric about its middle.
            ASSERT_NEAR(inOut(t), 1.0f - inOut(1.0f - t), 1e-4f) << "t=" << t;
            // Past the middle 2t would leave 0..1, so only the first half is compared; the
            // symmetry check above carries the result over to the second. Example: InOutQuad(0.25)
            // = 0.5 * 0.5^2 = 0.125.
            if (family.mirroredHalf && t <= 0.5f) {
                ASSERT_NEAR(inOut(t), 0.5f * in(2.0f * t), 1e-4f) << "t=" << t;
            }
        }
    }
}

TEST(EaseCurves, EvaluateClampsAndUnknownEasesPlayLinearly) {
    EXPECT_EQ(Evaluate(Ease::OutBack, -0.5f), 0.0f);
    // The raw curve t^2 ((s+1) t - s) would give 4 (s + 2) at t = 2, far above 1, so the time has
    // to be clamped before the curve is read.
    EXPECT_EQ(Evaluate(Ease::InBack, 2.0f), 1.0f);
    // NaN fails every ordered comparison, so an ordinary clamp could let it through; it has to
    // count as the start.
    EXPECT_EQ(Evaluate(Ease::OutQuad, std::nanf("")), 0.0f);
    // A number outside the enum must not be used as an index unchecked; both the name and the
    // curve need a fallback.
    const Ease unknown = static_cast<Ease>(99);
    EXPECT_EQ(EaseName(unknown), "Unknown");
    EXPECT_FLOAT_EQ(Evaluate(unknown, 0.3f), 0.3f);
}

}  // namespace
}  // namespace orin::tween
