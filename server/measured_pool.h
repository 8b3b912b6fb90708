#pragma once
// The HTTP library's worker pool, ours so that it can count: a fixed
// number of threads take accepted connections from a queue in turn, and the
// CPU time each connection costs its thread (TLS, HTTP and the handler) goes
// into the server's counters. Created by the library for each listen and
// shut down by it when listening ends; shutdown lets queued connections run.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/server_stats.h"

namespace vela::server {

class MeasuredPool final : public httplib::TaskQueue {
public:
    MeasuredPool(std::size_t threads, ServerStats& stats);
    ~MeasuredPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void Work();

    ServerStats& m_stats;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace vela::server
