#pragma once
// The game's side of the ads service: starts it, and once the service says
// it is ready starts the rewarded-video controller with the rewarded
// placement and loads the first video ahead. Owned by the plugin manager.
// The service's start is reported on its own thread and handed to the main
// thread here.

#include <memory>
#include <string>

#include "engine/services/ads_service.h"
#include "game/store/ad_reward_controller.h"

namespace vela {

class AdsAdapter {
public:
    AdsAdapter(std::unique_ptr<orin::services::IAdsService> service, std::string rewardedUnitId);
    ~AdsAdapter();
    AdsAdapter(const AdsAdapter&) = delete;
    AdsAdapter& operator=(const AdsAdapter&) = delete;

    void Initialize();
    // Before the service is ready the caller hears a failed load (-1) at
    // once, rather than waiting for a video that was never asked for.
    void ShowRewardedAd(orin::InterfaceRef<IRewardedAdCallback> callback);
    void CancelShowRewardedAd() { m_controller.CancelShow(); }

    bool initialized() const { return m_initialized; }
    AdRewardController& controller() { return m_controller; }
    orin::services::IAdsService* service() const { return m_service.get(); }

private:
    void OnInitialized();

    std::unique_ptr<orin::services::IAdsService> m_service;
    AdRewardController m_controller;
    std::string m_unitId;
    bool m_initialized = false;
    std::shared_ptr<AdsAdapter*> m_self;
};

}  // namespace vela
