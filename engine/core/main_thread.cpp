/*
 * Collects tasks from other threads and runs them in batches on the draining thread. Post tags a
 * task with its caller's channel and puts it in m_tasks; Drain takes the whole list or, under a
 * holding gate, moves arrivals to m_held and picks those due. No task runs under m_mutex, so a
 * task may itself call Post.
 */
#include "engine/core/main_thread.h"

#include <cstdint>

#include "engine/core/completion_gate.h"

namespace orin {
namespace {

std::mutex& CurrentMutex() {
    static std::mutex m;
    return m;
}

// Function-local, so it exists on first use; weak, so this global does not keep a finished world's
// queue alive.
std::weak_ptr<MainThread>& CurrentQueue() {
    static std::weak_ptr<MainThread> queue;
    return queue;
}

thread_local std::string t_threadName;
thread_local std::string t_origin;
thread_local std::uint64_t t_originPosts = 0;

constexpr std::string_view kPrefix = "thread:";

}  // namespace

void MainThread::NameThisThread(std::string name) { t_threadName = std::move(name); }

void MainThread::SetThreadOrigin(std::string origin) {
    t_origin = std::move(origin);
    t_originPosts = 0;
}

std::string MainThread::ChannelOfCaller() const {
    if (IsMainThread()) return std::string(kPrefix) + "main";
    std::string channel = std::string(kPrefix) + (t_threadName.empty() ? std::string("other") : t_threadName);
    // With the name "net" and the origin "load", posts read "thread:net#load/0", then
    // "thread:net#load/1"; SetThreadOrigin restarts the count.
    if (!t_origin.empty()) channel += "#" + t_origin + "/" + std::to_string(t_originPosts++);
    return channel;
}

void MainThread::Post(std::function<void()> task) {
    // Must run on the posting thread, as the name and origin are thread_local.
    std::string channel = ChannelOfCaller();
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back({std::move(channel), std::move(task)});
    }
    m_posted.notify_all();
}

bool MainThread::TakeArrivals(std::chrono::duration<double> wait) {
    std::unique_lock lock(m_mutex);
    if (m_tasks.empty() && wait.count() > 0.0) {
        // The wait releases the mutex so Post can get in; the predicate covers spurious wake-ups.
        m_posted.wait_for(lock, wait, [this] { return !m_tasks.empty(); });
    }
    if (m_tasks.empty()) return false;
    for (Task& t : m_tasks) m_held.push_back(std::move(t));
    m_tasks.clear();
    return true;
}

bool MainThread::TakeHeld(const std::string& channel) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->channel != channel) continue;
        m_running.push_back(std::move(*it));
        m_held.erase(it);
        return true;
    }
    return false;
}

std::size_t MainThread::Drain(CompletionGate* gate) {
    if (gate && gate->Holding()) {
        TakeArrivals(std::chrono::duration<double>(0.0));
        for (const std::string& channel : gate->TakeDue(kPrefix)) {
            // Each due channel gets its own deadline: with a LateWait of 2 and three missing
            // channels, the frame can stall for about 6 seconds.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(gate->LateWait());
            for (;;) {
                if (TakeHeld(channel)) break;
                // Late: the frame waits for it, as the recorded frame had it.
                const auto left = deadline - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero()) {
                    gate->Missed(channel);
                    break;
                }
                // May bring tasks of other channels; they stay in m_held and the loop looks again
                // with the time left.
                TakeArrivals(left);
            }
        }
    } else {
        std::lock_guard lock(m_mutex);
        m_running.swap(m_tasks);
    }
    const std::size_t count = m_running.size();
    std::vector<Task> running;
    // Emptied before any task runs, so a nested Drain can't alter the list being walked.
    running.swap(m_running);
    for (Task& task : running) {
        if (gate && !gate->Holding()) gate->Passed(task.channel);
        if (task.run) task.run();
    }
    return count;
}

std::size_t MainThread::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size() + m_held.size();
}

bool MainThread::PostToCurrent(std::function<void()> task) {
    // The shared_ptr keeps the queue alive until Post returns.
    std::shared_ptr<MainThread> queue = Current();
    if (!queue) return false;
    queue->Post(std::move(task));
    return true;
}

std::shared_ptr<MainThread> MainThread::Current() {
    std::lock_guard lock(CurrentMutex());
    return CurrentQueue().lock();
}

void MainThread::SetCurrent(const std::shared_ptr<MainThread>& queue) {
    std::lock_guard lock(CurrentMutex());
    CurrentQueue() = queue;
}

}  // namespace orin
