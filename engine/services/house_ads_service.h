#pragma once
// The desktop's ads service ("house"): its rewarded video is the house
// video, a short clip of the game's own resources (HouseVideoClip), played
// full screen by HouseVideoPlayer. It behaves as a phone's ads service does
// for the game: it starts, loads, shows and reports on a thread of its own,
// the video pays its reward only when it was watched to its end, and after
// `dailyViews` videos on one local day it has nothing more to show that day
// (a no-fill, code 3).
//
// A load reads and checks the clip file on the service's thread, so a
// missing or broken clip is a failed load (code 0) with its reason. A show
// puts the player into the current world at once (main thread) and reports
// shown; the reward and the close follow from the player.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/ads_service.h"

namespace orin::services {

struct HouseAdsSettings {
    // The clip's JSON file (an absolute path: it is read off the main thread).
    std::filesystem::path clipFile;
    // Videos a local day before every load is a no-fill; 0 or less: none.
    int dailyViews = 20;
    // What one full watch earns.
    AdReward reward{"Reward", 1.0};
    // The local day (days since 1970-01-01); the device's clock unless
    // replaced. Called on the service's thread.
    std::function<std::int64_t()> today;
    // The text of a string-table code in the player's language, and the
    // font to draw it with (main thread).
    std::function<std::string(int code)> text;
    std::function<std::string()> fontName;
    // The sound category silenced while the video plays.
    std::string muteCategory;
    // How long the service takes to start and to load (a phone's network).
    std::chrono::milliseconds initDelay{0};
    std::chrono::milliseconds loadDelay{0};
};

class HouseAdsService final : public IAdsService {
public:
    explicit HouseAdsService(HouseAdsSettings settings);
    ~HouseAdsService() override;

    std::string_view Name() const override { return "house"; }
    void Initialize(std::function<void()> onInitialized) override;
    std::unique_ptr<IRewardedAd> CreateRewardedAd(std::string_view unitId,
                                                  std::shared_ptr<IRewardedAdListener> listener) override;

    // Videos shown on the current local day.
    int ViewsToday() const;

    // The local day of the device's clock.
    static std::int64_t LocalDay();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

// The "none" ads service: it starts, but has no video, ever. Every load
// fails with a (mediation) no-fill, code 9, so the game shows its no-fill
// message; nothing is ever shown or rewarded.
class NoFillAdsService final : public IAdsService {
public:
    NoFillAdsService();
    ~NoFillAdsService() override;

    std::string_view Name() const override { return "none"; }
    void Initialize(std::function<void()> onInitialized) override;
    std::unique_ptr<IRewardedAd> CreateRewardedAd(std::string_view unitId,
                                                  std::shared_ptr<IRewardedAdListener> listener) override;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace orin::services
