/*
 * Maps a tween's progress t in 0..1 to an eased fraction, 0 being the start value and 1 the end
 * value. The curves are stateless functions, and a constant table indexed by the enumeration pairs
 * them with their names. Evaluate pins the ends and then runs the curve GetEaseFunction picks;
 * GetEaseFunction itself hands out the bare curve, whose ends may be off by rounding. The elastic
 * and back curves leave 0..1 on the way, so a caller must not rely on a bounded result.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orin::tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
// The usual overshoot of the back curves (about 10 %), and the larger one the
// in-out curve needs to overshoot by the same amount on each half.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// Period of the elastic curves as a fraction of the tween; the in-out curve
// stretches it so each half wobbles as much as the one-sided curves.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = kElasticPeriod * 1.5f;

float Linear(float t) { return t; }

float InSine(float t) { return 1.0f - std::cos(t * kHalfPi); }
float OutSine(float t) { return std::sin(t * kHalfPi); }
float InOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2.0f - t); }
// The second half is the first turned about the middle, so both give 0.5 at t = 0.5; at 0.75, u =
// 0.25 and the result is 0.875.
float InOutQuad(float t) {
    if (t < 0.5f) return 2.0f * t * t;
    const float u = 1.0f - t;
    return 1.0f - 2.0f * u * u;
}

float InCubic(float t) { return t * t * t; }
// u runs from -1 to 0 and an odd power keeps its sign, so the cube is added to 1, where the even
// powers are subtracted: t = 0.5 gives -0.125 + 1 = 0.875.
float OutCubic(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float InOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    const float u = 2.0f * t - 2.0f;
    return 0.5f * u * u * u + 1.0f;
}

float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}
float InOutQuart(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    const float u = 1.0f - t;
    return 1.0f - 8.0f * u * u * u * u;
}

float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float InOutQuint(float t) {
    if (t < 0.5f) return 16.0f * t * t * t * t * t;
    const float u = 2.0f * t - 2.0f;
    return 0.5f * u * u * u * u * u + 1.0f;
}

// The exponential curves never reach their ends on their own (2^-10 is not
// 0), so the ends are pinned.
float InExpo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)); }
float OutExpo(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }
float InOutExpo(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
    return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
}

// The max keeps the root's argument from going below 0, which would give NaN, when t lies past 1.
float InCirc(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }
float OutCirc(float t) {
    const float u = t - 1.0f;
    return std::sqrt(std::max(0.0f, 1.0f - u * u));
}
float InOutCirc(float t) {
    if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t)));
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) + 1.0f);
}

float InElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // A quarter period of phase shift puts the sine at -1 when u = 0, so the curve arrives at
    // exactly 1. At the other end the formula leaves about -0.0005, hence the early return for t =
    // 0.
    const float s = kElasticPeriod / 4.0f;
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / kElasticPeriod);
}
float OutElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = kElasticPeriod / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * (2.0f * kPi) / kElasticPeriod) + 1.0f;
}
float InOutElastic(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float p = kElasticPeriodInOut;
    const float s = p / 4.0f;
    const float u = 2.0f * t - 1.0f;
    // At u = 0 the sine is -1 and both branches give 0.5, so the halves join without a jump.
    if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p);
    return 0.5f * std::exp2(-10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p) + 1.0f;
}

// Negative until t reaches kBack / (kBack + 1), about 0.63: t = 0.5 gives about -0.088.
float InBack(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }
float OutBack(float t) {
    const float u = t - 1.0f;
    return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
}
float InOutBack(float t) {
    const float s = kBackInOut;
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * (u * u * ((s + 1.0f) * u - s));
    }
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

// Four parabolas of the same steepness. As n = d * d, the first reaches 1 at t = 1 / d; the later
// ones are centred between their bounds and lifted so that they start and end at 1 too, such as
// 0.25 + 0.75 for the second.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        const float u = t - 1.5f / d;
        return n * u * u + 0.75f;
    }
    if (t < 2.5f / d) {
        const float u = t - 2.25f / d;
        return n * u * u + 0.9375f;
    }
    const float u = t - 2.625f / d;
    // Rounding at the last landing could exceed 1; the cap also keeps InBounce from dipping below
    // 0 at its start.
    return std::min(1.0f, n * u * u + 0.984375f);
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
    if (t < 0.5f) return 0.5f * InBounce(2.0f * t);
    return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
}

// A row missing from the table would still compile, leaving a null function and an empty name at
// the end, so a new curve needs its row at the enumerator's position.
struct Entry {
    EaseFunction fn;
    std::string_view name;
};

// In the order of the enumeration, so the table is indexed by its value.
constexpr std::array<Entry, kEaseCount> kTable{{
    {Linear, "Linear"},
    {InSine, "InSine"},         {OutSine, "OutSine"},         {InOutSine, "InOutSine"},
    {InQuad, "InQuad"},         {OutQuad, "OutQuad"},         {InOutQuad, "InOutQuad"},
    {InCubic, "InCubic"},       {OutCubic, "OutCubic"},       {InOutCubic, "InOutCubic"},
    {InQuart, "InQuart"},       {OutQuart, "OutQuart"},       {InOutQuart, "InOutQuart"},
    {InQuint, "InQuint"},       {OutQuint, "OutQuint"},       {InOutQuint, "InOutQuint"},
    {InExpo, "InExpo"},         {OutExpo, "OutExpo"},         {InOutExpo, "InOutExpo"},
    {InCirc, "InCirc"},         {OutCirc, "OutCirc"},         {InOutCirc, "InOutCirc"},
    {InElastic, "InElastic"},   {OutElastic, "OutElastic"},   {InOutElastic, "InOutElastic"},
    {InBack, "InBack"},         {OutBack, "OutBack"},         {InOutBack, "InOutBack"},
    {InBounce, "InBounce"},     {OutBounce, "OutBounce"},     {InOutBounce, "InOutBounce"},
}};

bool InRange(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount;
}

}  // namespace

// A value outside the enumeration falls back to Linear, so the result can be called without a
// check.
EaseFunction GetEaseFunction(Ease ease) {
    return InRange(ease) ? kTable[static_cast<std::size_t>(ease)].fn : Linear;
}

// The negated comparison also catches NaN, which yields 0 instead of spreading into the tweened
// value.
float Evaluate(Ease ease, float t) {
    // Pinned ends: the tween must land exactly on its start and end values
    // whatever rounding the curve's formula has at 0 and 1.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return GetEaseFunction(ease)(t);
}

// The view refers to a string literal, so it stays valid for the whole run. An out-of-range value
// is named "Unknown" although it eases as Linear.
std::string_view EaseName(Ease ease) {
    return InRange(ease) ? kTable[static_cast<std::size_t>(ease)].name : std::string_view("Unknown");
}

}  // namespace orin::tween
