#pragma once
// The only way another thread touches the world: Post a task, and the frame
// runs it on the main thread at its start (after input). Thread-safe. The
// queue is shared, so a thread that outlives the world posts into a queue
// nobody drains, never into freed memory.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orin {

class MainThread {
public:
    MainThread() : m_owner(std::this_thread::get_id()) {}

    void Post(std::function<void()> task);
    // Runs every task posted before the call; tasks they post run next frame.
    std::size_t Drain();
    std::size_t Pending() const;
    bool IsMainThread() const { return std::this_thread::get_id() == m_owner; }

    // Posts to the current world's queue; dropped (false) when no world runs.
    static bool PostToCurrent(std::function<void()> task);
    // The current world's queue, to hand to another thread.
    static std::shared_ptr<MainThread> Current();

private:
    friend class World;
    static void SetCurrent(const std::shared_ptr<MainThread>& queue);

    std::thread::id m_owner;
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
    std::vector<std::function<void()>> m_running;
};

}  // namespace orin
