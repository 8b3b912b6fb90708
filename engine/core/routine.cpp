/*
 * Records what a suspending coroutine waits for. Each await_suspend here writes into the
 * RoutineTask reached through the promise and resumes nothing itself. Once control is back in
 * World::DriveTask, that reads `wait` and either goes on with a nested routine or parks the task.
 */
#include "engine/core/routine.h"

#include "engine/core/assert.h"
#include "engine/core/routine_task.h"
#include "engine/core/world.h"

namespace orin {
namespace {

RoutineTask& TaskOf(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    ORIN_ASSERT(task != nullptr, "co_await: a routine must be started with StartCoroutine before it waits");
    return *task;
}

void Suspend(Routine::Handle h, RoutineTask::Wait wait) {
    RoutineTask& task = TaskOf(h);
    task.wait = wait;
    // The runner compares this with the current frame, so a wait that is due at once, such as 0
    // seconds, still lasts until a later frame.
    task.suspendedFrame = task.world->time().frameCount;
    task.suspendedAtEndOfFrame = task.world->CurrentPhase() == FramePhase::EndOfFrame && task.world->InFrame();
}

}  // namespace

void Routine::await_suspend(Handle parent) {
    RoutineTask& task = TaskOf(parent);
    // Release leaves the awaited Routine empty, so its destructor cannot destroy the frame; the
    // task's stack owns it from here and DriveTask resumes it as the new back.
    Handle child = Release();
    child.promise().task = &task;
    task.stack.push_back(child);
    task.wait = RoutineTask::Wait::Nested;
}

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, RoutineTask::Wait::NextFrame); }

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const { Suspend(h, RoutineTask::Wait::EndOfFrame); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Suspend(h, RoutineTask::Wait::ScaledTime);
    RoutineTask& task = TaskOf(h);
    task.resumeAt = task.world->time().time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Suspend(h, RoutineTask::Wait::RealTime);
    RoutineTask& task = TaskOf(h);
    task.resumeAt = task.world->time().realtimeSinceStartup + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    Suspend(h, RoutineTask::Wait::Until);
    TaskOf(h).until = std::move(predicate);
}

}  // namespace orin
