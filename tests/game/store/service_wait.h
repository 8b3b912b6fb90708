#pragma once
// Waiting for an outside service in a test: its answers come from its own
// thread in real time, so the test steps frames (which drain the main-thread
// queue) until the condition holds, yielding between frames, for at most a
// few real seconds.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/world.h"

namespace vela::store_test {

inline bool PumpUntil(orin::World& world, const std::function<bool()>& done, double maxSeconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        world.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Steps frames for `realMs` of real time (to show that nothing more comes).
inline void PumpFor(orin::World& world, int realMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        world.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace vela::store_test
