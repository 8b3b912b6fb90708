#pragma once
// The game's side of the analytics service: takes the service's application
// object once its parts are checked, and records the platform's name
// ("undefined" on the desktop). The game records nothing else. The check
// answers on the service's thread; the answer only touches the service.

#include <memory>
#include <string_view>

#include "engine/services/analytics_service.h"

namespace vela {

class AnalyticsAdapter {
public:
    static constexpr std::string_view PLATFORM_PROPERTY = "platform";

    explicit AnalyticsAdapter(std::shared_ptr<orin::services::IAnalyticsService> service);
    void Initialize();
    // "android", "ios" or "undefined".
    static std::string_view PlatformName();
    orin::services::IAnalyticsService* service() const { return m_service.get(); }

private:
    std::shared_ptr<orin::services::IAnalyticsService> m_service;
};

}  // namespace vela
