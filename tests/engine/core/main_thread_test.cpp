/*
 * Exercises the queue that hands work from other threads to the thread stepping a World, and the
 * listener list of Event. Posted tasks wait until World::Step runs them, so the tests post first
 * and step afterwards. The queue is shared and may be kept past its world, but the lookup of the
 * current queue answers null once that world is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/core/event.h"

namespace orin {
namespace {

TEST(MainThreadQueue, TasksPostedFromManyThreadsRunOnceEachOnTheMainThread) {
    World world;
    constexpr int kThreads = 8;
    constexpr int kTasks = 10000;
    std::vector<int> runs(kThreads * kTasks, 0);
    std::atomic<int> offMain{0};
    const auto mainId = std::this_thread::get_id();

    std::vector<std::thread> threads;
    std::atomic<int> finished{0};
    std::shared_ptr<MainThread> queue = world.mainThreadQueue();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTasks; ++i) {
                // Gives every task its own slot: t = 2, i = 5 writes slot 20005.
                const int index = t * kTasks + i;
                queue->Post([&, index] {
                    if (std::this_thread::get_id() != mainId) offMain.fetch_add(1);
                    ++runs[static_cast<std::size_t>(index)];
                });
            }
            finished.fetch_add(1);
        });
    }
    // Frames run while the threads post.
    while (finished.load() < kThreads) world.Step(1.0 / 60.0);
    for (auto& th : threads) th.join();
    // Tasks posted after the loop's last Step drained the queue are still waiting, so one more
    // Step is needed after the joins.
    world.Step(1.0 / 60.0);
    EXPECT_EQ(queue->Pending(), 0u);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](int n) { return n == 1; }));
}

TEST(MainThreadQueue, PostingAfterTheWorldEndedIsDropped) {
    std::shared_ptr<MainThread> queue;
    {
        World world;
        queue = MainThread::Current();
        ASSERT_EQ(queue, world.mainThreadQueue());
    }
    EXPECT_EQ(MainThread::Current(), nullptr);
    EXPECT_FALSE(MainThread::PostToCurrent([] {}));
    queue->Post([] {});  // into a queue nobody drains: no crash
    EXPECT_EQ(queue->Pending(), 1u);
}

TEST(Events, ListenersRunInOrderAndMayRemoveThemselves) {
    Event<int> event;
    std::vector<std::string> log;
    // Declared before the listener because the lambda captures it by reference and reads the id
    // only when invoked.
    Event<int>::Id second = 0;
    event.AddListener([&](int v) { log.push_back("a" + std::to_string(v)); });
    second = event.AddListener([&](int v) {
        log.push_back("b" + std::to_string(v));
        event.RemoveListener(second);
        event.AddListener([&](int w) { log.push_back("c" + std::to_string(w)); });  // from the next call on
    });
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "c2"}));
    EXPECT_EQ(event.ListenerCount(), 2u);
}

}  // namespace
}  // namespace orin
