#pragma once
// The thread an outside service runs on. The ads, offerwall and analytics
// services of a phone call the game back on threads of their own; the
// desktop providers do the same through one ServiceThread each, so the
// game's adapters meet the same threading on every platform.
//
// Tasks posted from any thread run on the service thread one at a time, in
// the order they fall due (a delay in real milliseconds; equal times keep
// the order they were posted in). Stop drops what has not run yet and joins
// the thread; a task never runs after Stop has returned. The owner stops it
// before it frees anything the tasks use.
//
// Each task has an origin that names it the same way in every run of the
// same play: "rN" for the N-th task posted from outside the thread (the
// game's requests), and the posting task's origin with ".N" for the N-th
// task a task posts. What a task posts to the game's main thread carries it
// (MainThread::SetThreadOrigin), so a replay can tell one answer from
// another even when the service answers in another order.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace orin::services {

class ServiceThread {
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    explicit ServiceThread(std::string name);
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Runs `task` on the service thread once `delay` has passed. Dropped
    // (false) once the thread is stopping.
    bool Post(Task task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Drops the waiting tasks, lets a running one finish and joins. Safe to
    // call twice; from the service thread itself it only stops taking tasks.
    void Stop();

    bool IsServiceThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    const std::string& name() const { return m_name; }
    // Tasks waiting (not yet started).
    std::size_t Pending() const;

private:
    void Run();

    std::string m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Queued {
        Task task;
        std::string origin;
    };
    // Due time and posting order -> task.
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, Queued> m_tasks;
    std::uint64_t m_posted = 0;
    std::uint64_t m_requests = 0;   // tasks posted from outside
    std::string m_runningOrigin;    // the service thread's own: the task that runs
    std::uint64_t m_children = 0;   // tasks the running task posted
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace orin::services
