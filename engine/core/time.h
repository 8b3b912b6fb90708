#pragma once
// The world's clock. The frame loop fills it at the start of each frame:
// scaled time follows timeScale, unscaled and real time do not. Tests and the
// scripted front end step frames of a fixed length, so it is deterministic.

#include <cstdint>

namespace orin {

struct Time {
    float deltaTime = 0.0f;          // scaled by timeScale
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double time = 0.0;               // scaled seconds since the world started
    double unscaledTime = 0.0;
    double realtimeSinceStartup = 0.0;
    std::uint64_t frameCount = 0;    // frames begun so far; the first frame is 1
};

}  // namespace orin
