#pragma once
// Internal to the routine runner: one started routine with the stack of
// routines nested in it (outermost first) and what its innermost one waits for.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace orin {

class World;

struct RoutineTask {
    enum class Wait : std::uint8_t {
        None = 0,
        NextFrame = 1,
        EndOfFrame = 2,
        ScaledTime = 3,
        RealTime = 4,
        Until = 5,
        Nested = 6,
    };

    std::uint32_t id = 0;
    std::uint64_t seq = 0;          // start order
    Handle owner;                   // the component that started it
    World* world = nullptr;
    std::vector<Routine::Handle> stack;
    Wait wait = Wait::None;
    double resumeAt = 0.0;
    std::uint64_t suspendedFrame = 0;
    bool suspendedAtEndOfFrame = false;
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;

    ~RoutineTask() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
    }
};

}  // namespace orin
