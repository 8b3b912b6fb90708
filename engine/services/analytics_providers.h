#pragma once
// The desktop's analytics services. "local" keeps what the game records in
// memory (the desktop has no analytics back end to send it to); its
// dependency check answers on a thread of its own after `checkDelay`, like
// a phone's. "none" finds its parts missing: it takes no application object
// and records nothing.

#include <atomic>
#include <chrono>
#include <memory>

#include "engine/services/analytics_service.h"

namespace orin::services {

class LocalAnalyticsService final : public IAnalyticsService {
public:
    explicit LocalAnalyticsService(std::chrono::milliseconds checkDelay = std::chrono::milliseconds(0),
                                   bool available = true);
    ~LocalAnalyticsService() override;

    std::string_view Name() const override { return m_available ? "local" : "none"; }
    bool HasApp() const override;
    void CheckDependencies(std::function<void(bool available)> done) override;
    void TakeDefaultApp() override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    std::map<std::string, std::string> Recorded() const override;

    struct Core;

private:
    bool m_available;
    std::chrono::milliseconds m_checkDelay;
    std::shared_ptr<Core> m_core;
};

}  // namespace orin::services
