#pragma once
// The easing curves of tweens: a table of pure functions that map the linear
// progress of a tween (0 at its start, 1 at its end) to the eased progress.
// Back and elastic curves leave 0..1 on the way (overshoot); every curve
// starts at exactly 0 and ends at exactly 1.

#include <string_view>

namespace orin::tween {

enum class Ease : int {
    Linear = 0,
    InSine = 1,
    OutSine = 2,
    InOutSine = 3,
    InQuad = 4,
    OutQuad = 5,
    InOutQuad = 6,
    InCubic = 7,
    OutCubic = 8,
    InOutCubic = 9,
    InQuart = 10,
    OutQuart = 11,
    InOutQuart = 12,
    InQuint = 13,
    OutQuint = 14,
    InOutQuint = 15,
    InExpo = 16,
    OutExpo = 17,
    InOutExpo = 18,
    InCirc = 19,
    OutCirc = 20,
    InOutCirc = 21,
    InElastic = 22,
    OutElastic = 23,
    InOutElastic = 24,
    InBack = 25,
    OutBack = 26,
    InOutBack = 27,
    InBounce = 28,
    OutBounce = 29,
    InOutBounce = 30,
};

inline constexpr int kEaseCount = 31;

using EaseFunction = float (*)(float);

// The curve of `ease`; Linear for a value outside the enumeration.
EaseFunction GetEaseFunction(Ease ease);

// The eased progress at `t`, clamped to 0..1 first.
float Evaluate(Ease ease, float t);

// "OutCubic" and so on; "Unknown" outside the enumeration.
std::string_view EaseName(Ease ease);

}  // namespace orin::tween
