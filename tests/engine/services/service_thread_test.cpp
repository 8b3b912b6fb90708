// The thread a service answers on: tasks in the order they fall due, off
// the caller's thread, and nothing after Stop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/service_thread.h"

namespace orin::services {
namespace {

using namespace std::chrono_literals;

// Posted as 3, 1, 2, 4 with delays of 30, 0, 10 and 30 ms, so running them in posting order would
// fail the test.
TEST(ServiceThread, RunsTasksInDueOrderOnItsOwnThread) {
    ServiceThread thread("test");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> done{0};
    std::atomic<bool> offCaller{true};
    const auto caller = std::this_thread::get_id();
    auto task = [&](int n) {
        // `n` is copied because the returned lambda outlives the call that made it; the other
        // names are locals of the test.
        return [&, n] {
            if (std::this_thread::get_id() == caller) offCaller = false;
            std::lock_guard lock(mutex);
            order.push_back(n);
            // Counted only after the push, so a count of 4 means the list is complete.
            ++done;
        };
    };
    thread.Post(task(3), 30ms);
    thread.Post(task(1));
    thread.Post(task(2), 10ms);
    thread.Post(task(4), 30ms);  // the same time as 3: after it
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (done < 4 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(offCaller);
}

TEST(ServiceThread, StopDropsWaitingTasksAndRefusesNewOnes) {
    std::atomic<int> ran{0};
    {
        ServiceThread thread("test");
        // Ten seconds is far longer than the test takes, so the task is still waiting when Stop
        // comes.
        thread.Post([&] { ++ran; }, 10s);
        EXPECT_EQ(thread.Pending(), 1u);
        thread.Stop();
        EXPECT_EQ(thread.Pending(), 0u);
        EXPECT_FALSE(thread.Post([&] { ++ran; }));
        thread.Stop();  // twice is harmless
    }
    // Checked after the block, so the thread's destructor has run as well.
    EXPECT_EQ(ran, 0);
}

TEST(ServiceThread, AFailingTaskDoesNotEndTheThread) {
    ServiceThread thread("test");
    std::atomic<bool> after{false};
    // An exception that leaves a std::thread's function ends the whole process, so the service's
    // thread has to catch it; the second task shows that it also goes on working.
    thread.Post([] { throw std::runtime_error("broken"); });
    thread.Post([&] { after = true; });
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!after && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace orin::services
