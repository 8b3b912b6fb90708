#pragma once
// The only way another thread touches the world: Post a task, and the frame
// runs it on the main thread at its start (after input). Thread-safe. The
// queue is shared, so a thread that outlives the world posts into a queue
// nobody drains, never into freed memory.
//
// Each task carries the channel of the thread that posted it (the name the
// thread gave itself with NameThisThread, "main" for the main thread), so a
// completion gate can note or hold it (engine/core/completion_gate.h).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orin {

class CompletionGate;

class MainThread {
public:
    MainThread() : m_owner(std::this_thread::get_id()) {}

    void Post(std::function<void()> task);
    // Runs every task posted before the call; tasks they post run next frame.
    // With a holding gate, only the tasks it lets through for this frame run
    // (waiting for one that is late); the others stay for a later frame.
    std::size_t Drain(CompletionGate* gate = nullptr);
    std::size_t Pending() const;
    bool IsMainThread() const { return std::this_thread::get_id() == m_owner; }

    // Posts to the current world's queue; dropped (false) when no world runs.
    static bool PostToCurrent(std::function<void()> task);
    // The current world's queue, to hand to another thread.
    static std::shared_ptr<MainThread> Current();

    // The channel of the calling thread's posts ("thread:" + name); a
    // thread names itself once when it starts.
    static void NameThisThread(std::string name);
    // What the calling thread works on now (a service's task, named the same
    // in every run of the same play): its posts' channels then read
    // "thread:NAME#ORIGIN/N" for the N-th post of that work.
    static void SetThreadOrigin(std::string origin);

private:
    friend class World;
    static void SetCurrent(const std::shared_ptr<MainThread>& queue);

    struct Task {
        std::string channel;
        std::function<void()> run;
    };
    std::string ChannelOfCaller() const;
    // Takes the arrived tasks into m_held; waits up to `wait` for one when
    // none has arrived. False when none came.
    bool TakeArrivals(std::chrono::duration<double> wait);
    // Moves the first held task of `channel` to the running list.
    bool TakeHeld(const std::string& channel);

    std::thread::id m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<Task> m_tasks;
    std::vector<Task> m_running;
    std::deque<Task> m_held;  // replay: arrived, waiting for their frame
};

}  // namespace orin
