#pragma once
// Contrast of two drawn colours as the accessibility guidelines measure it:
// relative luminance from sRGB, ratio from 1 (none) to 21 (black on white).

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace vela::app::test {

inline float Linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float Luminance(orin::Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
inline float Contrast(orin::Color a, orin::Color b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace vela::app::test
