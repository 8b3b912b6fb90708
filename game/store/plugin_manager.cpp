/*
 * Reads provider names from the game's settings, builds a service for each and hands them to the
 * adapters that the rest of the game calls. Control runs from Init() through ProvidersFrom() to
 * Init(Providers), which clears the old adapters, then creates and starts the new ones. Get()
 * finds or makes the manager but does not call Init(), so the adapter getters give null until that
 * has run.
 */
#include "game/store/plugin_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/services/analytics_providers.h"
#include "engine/services/house_ads_service.h"
#include "engine/services/offerwall_providers.h"
#include "game/core/game_config.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/store/store_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela {

// The world is searched on each call and nothing is cached here, so after a change of world the
// caller gets that world's manager and not a stale one.
PluginManager& PluginManager::Get() {
    orin::World& world = orin::World::Get();
    if (PluginManager* found = world.FindObjectOfType<PluginManager>(true)) return *found;
    orin::GameObject* go = world.CreateObject("PluginManager");
    return *go->AddComponent<PluginManager>();
}

PluginManager::Providers PluginManager::ProvidersFrom(const GameConfig& config) {
    Providers p;
    const std::string ads = config.String("adsProvider", "house");
    if (ads == "none") {
        p.ads = std::make_unique<orin::services::NoFillAdsService>();
    } else {
        if (ads != "house") orin::ReportError("vela.json: adsProvider \"" + ads + "\" is not known; the house video runs");
        orin::services::HouseAdsSettings s;
        std::filesystem::path clip = config.Path("adsHouseClip");
        if (clip.empty()) clip = orin::Resources::Get().root() / HOUSE_VIDEO_CLIP;
        // A relative path is resolved against the working directory now, so a later change of that
        // directory cannot move the clip.
        s.clipFile = std::filesystem::absolute(clip);
        s.dailyViews = static_cast<int>(config.Int("adsHouseDailyViews", DEFAULT_HOUSE_DAILY_VIEWS));
        // Text and font are passed as functions, so they are looked up when the service asks for
        // them and not fixed at Init.
        s.text = [](int code) { return std::string(StringTable::Get().Lang(code).content); };
        s.fontName = [] { return FontManager::Get().CurrentFontName(); };
        s.muteCategory = std::string(SoundManager::MUSIC_CATEGORY);
        p.ads = std::make_unique<orin::services::HouseAdsService>(std::move(s));
    }
    const std::string offerwall = config.String("offerwallProvider", "none");
    if (offerwall == "test") {
        orin::services::TestOfferwallSettings s;
        s.connectDelay = std::chrono::milliseconds(300);
        s.requestDelay = std::chrono::milliseconds(300);
        s.readyDelay = std::chrono::milliseconds(300);
        p.offerwall = std::make_unique<orin::services::TestOfferwallService>(std::move(s));
    } else {
        if (offerwall != "none") {
            orin::ReportError("vela.json: offerwallProvider \"" + offerwall + "\" is not known; no offerwall runs");
        }
        p.offerwall = std::make_unique<orin::services::NoneOfferwallService>();
    }
    const std::string analytics = config.String("analyticsProvider", "local");
    if (analytics != "local" && analytics != "none") {
        orin::ReportError("vela.json: analyticsProvider \"" + analytics + "\" is not known; the local one runs");
    }
    // Both known names build the same service and differ in the second argument: "none" passes
    // false, while "local" and an unknown name pass true.
    p.analytics = std::make_shared<orin::services::LocalAnalyticsService>(std::chrono::milliseconds(0),
                                                                         analytics != "none");
    p.rewardedUnitId = config.String("adsRewardedUnitId", DEFAULT_REWARDED_UNIT_ID);
    p.offerwallAppKey = config.String("offerwallAppKey", "");
    return p;
}

void PluginManager::Init() { Init(ProvidersFrom(GameConfig::Get())); }

void PluginManager::Init(Providers providers) {
    // A second Init replaces the adapters (and the services behind them).
    OnDestroy();
    m_analytics = std::make_unique<AnalyticsAdapter>(std::move(providers.analytics));
    m_analytics->Initialize();
    m_ads = std::make_unique<AdsAdapter>(std::move(providers.ads), std::move(providers.rewardedUnitId));
    m_ads->Initialize();
    m_offerwall = std::make_unique<OfferwallAdapter>(std::move(providers.offerwall), std::move(providers.offerwallAppKey));
    // Set before Initialize(), so a grant reported during the start already finds it. The handler
    // just redraws the shown balances, and it looks the game screen up each time because there may
    // be none when a grant arrives.
    m_offerwall->onTicketsGranted = [] {
        GameUIComponent* game = GameUIComponent::Get();
        if (!game) return;
        game->UpdateTicketCounter(false);
        if (auto* store = dynamic_cast<StoreUIComponent*>(game->storeUIComponent.component())) store->RefreshBalance();
    };
    m_offerwall->Initialize();
}

// Takes the adapters down in the reverse of the order in which Init() makes them. It also runs at
// the start of Init(), where the pointers may still be empty and reset() does nothing.
void PluginManager::OnDestroy() {
    // The services stop their threads as they go; the adapters first drop
    // the way back to themselves.
    m_offerwall.reset();
    m_ads.reset();
    m_analytics.reset();
}

}  // namespace vela
