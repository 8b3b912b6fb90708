#include "engine/services/service_thread.h"

#include <cstdio>
#include <exception>

#include "engine/core/main_thread.h"
#include "engine/core/report.h"

namespace orin::services {

ServiceThread::ServiceThread(std::string name) : m_name(std::move(name)) {
    m_thread = std::thread([this] { Run(); });
}

ServiceThread::~ServiceThread() { Stop(); }

bool ServiceThread::Post(Task task, std::chrono::milliseconds delay) {
    if (!task) return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return false;
        const Clock::time_point due = Clock::now() + (delay.count() > 0 ? delay : std::chrono::milliseconds(0));
        std::string origin = IsServiceThread() ? m_runningOrigin + "." + std::to_string(m_children++)
                                               : "r" + std::to_string(m_requests++);
        m_tasks.emplace(std::make_pair(due, m_posted++), Queued{std::move(task), std::move(origin)});
    }
    m_wake.notify_one();
    return true;
}

void ServiceThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable() && !IsServiceThread()) m_thread.join();
}

std::size_t ServiceThread::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void ServiceThread::Run() {
    // What this service posts to the game is told apart by the service's name.
    MainThread::NameThisThread(m_name);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping) return;
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto first = m_tasks.begin();
        // A copy: the wait lets go of the lock, and Stop (or an earlier task)
        // may free the node meanwhile.
        const Clock::time_point due = first->first.first;
        if (due > Clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(first->second.task);
        m_runningOrigin = std::move(first->second.origin);
        m_children = 0;
        m_tasks.erase(first);
        lock.unlock();
        MainThread::SetThreadOrigin(m_runningOrigin);
        // An exception must not end the thread (and with it every later
        // event); the world's error sink is the main thread's, so it is
        // written out here.
        try {
            task();
        } catch (...) {
            std::fprintf(stderr, "orin: a task of service thread \"%s\" failed: %s\n", m_name.c_str(),
                         DescribeException(std::current_exception()).c_str());
        }
        // The task's captures are released off the lock, like the task itself.
        task = nullptr;
        lock.lock();
    }
}

}  // namespace orin::services
