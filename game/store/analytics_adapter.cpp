#include "game/store/analytics_adapter.h"

#include "game/util/util.h"

namespace vela {

AnalyticsAdapter::AnalyticsAdapter(std::shared_ptr<orin::services::IAnalyticsService> service)
    : m_service(std::move(service)) {}

std::string_view AnalyticsAdapter::PlatformName() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__) && defined(TARGET_OS_IOS) && TARGET_OS_IOS
    return "ios";
#else
    return "undefined";
#endif
}

void AnalyticsAdapter::Initialize() {
    if (!m_service) return;
    if (m_service->HasApp()) {
        m_service->SetUserProperty(PLATFORM_PROPERTY, PlatformName());
        return;
    }
    // The check answers on the service's thread; the answer is carried to
    // the main thread, so the service is never held (or ended) by its own
    // thread.
    std::weak_ptr<orin::services::IAnalyticsService> weak = m_service;
    m_service->CheckDependencies([weak](bool available) {
        util::Util::RunMainTreadTask([weak, available] {
            std::shared_ptr<orin::services::IAnalyticsService> service = weak.lock();
            if (!service) return;
            if (available) service->TakeDefaultApp();
            service->SetUserProperty(PLATFORM_PROPERTY, PlatformName());
        });
    });
}

}  // namespace vela
