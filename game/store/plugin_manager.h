#pragma once
// The outside services of the game, each behind its adapter: analytics,
// ads (rewarded videos) and the offerwall. One per scene, reached through
// Get() (made on an object of its own when the scene has none); Init at
// boot creates and starts the adapters in that order.
//
// Which provider stands behind each adapter is read from the game's
// settings file (vela.json): `adsProvider` ("house", the default: the house
// video of the game's resources; "none": no video, ever),
// `offerwallProvider` ("none", the default; "test": the threaded test
// offerwall) and `analyticsProvider` ("local", the default; "none"), with
// the keys beside them (see the README). Tests hand in their own providers.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/services/ads_service.h"
#include "engine/services/analytics_service.h"
#include "engine/services/offerwall_service.h"
#include "game/store/ads_adapter.h"
#include "game/store/analytics_adapter.h"
#include "game/store/offerwall_adapter.h"

namespace vela {

class GameConfig;

class PluginManager : public orin::Component {
public:
    // Where the house video lives among the game's resources.
    static constexpr std::string_view HOUSE_VIDEO_CLIP = "HouseAd/HouseAdClip.json";
    static constexpr std::string_view DEFAULT_REWARDED_UNIT_ID = "house-rewarded";
    static constexpr int DEFAULT_HOUSE_DAILY_VIEWS = 20;

    struct Providers {
        std::shared_ptr<orin::services::IAnalyticsService> analytics;
        std::unique_ptr<orin::services::IAdsService> ads;
        std::unique_ptr<orin::services::IOfferwallService> offerwall;
        std::string rewardedUnitId{DEFAULT_REWARDED_UNIT_ID};
        std::string offerwallAppKey;
    };

    static PluginManager& Get();
    // The providers the settings file names (desktop defaults when absent).
    static Providers ProvidersFrom(const GameConfig& config);

    void Init();
    void Init(Providers providers);

    AnalyticsAdapter* analyticsAdapter() const { return m_analytics.get(); }
    AdsAdapter* adsAdapter() const { return m_ads.get(); }
    OfferwallAdapter* offerwallAdapter() const { return m_offerwall.get(); }

    std::string_view TypeName() const override { return "PluginManager"; }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<AnalyticsAdapter> m_analytics;
    std::unique_ptr<AdsAdapter> m_ads;
    std::unique_ptr<OfferwallAdapter> m_offerwall;
};

}  // namespace vela
