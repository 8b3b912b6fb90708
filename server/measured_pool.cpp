/*
 * Runs each accepted connection as one job on a fixed set of threads. One mutex guards the queue
 * and the stop flag; shutdown raises the flag, wakes the threads and joins them, and a thread
 * leaves only once the queue is empty.
 */
#include "server/measured_pool.h"

namespace vela::server {

MeasuredPool::MeasuredPool(std::size_t threads, ServerStats& stats) : m_stats(stats) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

MeasuredPool::~MeasuredPool() { shutdown(); }

void MeasuredPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
    }
    m_ready.notify_one();
}

void MeasuredPool::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        // The destructor's call after the library's own finds no threads left and returns.
        if (m_stopping && m_threads.empty()) return;
        m_stopping = true;
    }
    m_ready.notify_all();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
}

void MeasuredPool::Work() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, and nothing left to serve
            fn = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Measured outside the lock, on this thread's own CPU clock.
        const std::uint64_t start = ThreadCpuNs();
        fn();
        ServerStats::Add(m_stats.connectionCpuNs, ThreadCpuNs() - start);
        ServerStats::Add(m_stats.connections, 1);
    }
}

}  // namespace vela::server
