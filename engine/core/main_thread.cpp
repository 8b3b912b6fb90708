#include "engine/core/main_thread.h"

namespace orin {
namespace {

std::mutex& CurrentMutex() {
    static std::mutex m;
    return m;
}

std::weak_ptr<MainThread>& CurrentQueue() {
    static std::weak_ptr<MainThread> queue;
    return queue;
}

}  // namespace

void MainThread::Post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

std::size_t MainThread::Drain() {
    {
        std::lock_guard lock(m_mutex);
        m_running.swap(m_tasks);
    }
    const std::size_t count = m_running.size();
    for (auto& task : m_running) {
        if (task) task();
    }
    m_running.clear();
    return count;
}

std::size_t MainThread::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

bool MainThread::PostToCurrent(std::function<void()> task) {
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
