/*
 * Keeps an application flag and a map of properties in a Core, whose mutex guards both and whose
 * thread delivers the answer of the dependency check. TakeDefaultApp() has to come before
 * SetUserProperty(), which drops whatever arrives without an application object. An unavailable
 * service refuses the object, so its map stays empty.
 */
#include "engine/services/analytics_providers.h"

#include <mutex>

#include "engine/services/service_thread.h"

namespace orin::services {

struct LocalAnalyticsService::Core {
    Core() : thread("analytics") {}
    ~Core() { thread.Stop(); }
    mutable std::mutex mutex;
    bool hasApp = false;
    std::map<std::string, std::string> recorded;
    ServiceThread thread;
};

LocalAnalyticsService::LocalAnalyticsService(std::chrono::milliseconds checkDelay, bool available)
    : m_available(available), m_checkDelay(checkDelay), m_core(std::make_shared<Core>()) {}

LocalAnalyticsService::~LocalAnalyticsService() = default;

bool LocalAnalyticsService::HasApp() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->hasApp;
}

void LocalAnalyticsService::CheckDependencies(std::function<void(bool available)> done) {
    if (!done) return;
    // Copied so that the delayed task does not touch the service object, which may be gone when it
    // runs.
    const bool available = m_available;
    m_core->thread.Post([done = std::move(done), available] { done(available); }, m_checkDelay);
}

void LocalAnalyticsService::TakeDefaultApp() {
    if (!m_available) return;
    std::lock_guard lock(m_core->mutex);
    m_core->hasApp = true;
}

void LocalAnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
    std::lock_guard lock(m_core->mutex);
    if (!m_core->hasApp) return;
    m_core->recorded[std::string(name)] = std::string(value);
}

std::map<std::string, std::string> LocalAnalyticsService::Recorded() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->recorded;
}

}  // namespace orin::services
