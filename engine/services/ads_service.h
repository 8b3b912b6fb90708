#pragma once
// What the game asks of a mobile ads service: start it, then create,
// load and show rewarded videos. A real service raises its events on a
// thread of its own, and so does every provider here (ServiceThread): the
// listener is called on the service's thread, never on the main thread,
// and must hand anything that touches the game to the main thread
// (orin::MainThread). The game's ads adapter does.
//
// A provider never reports what did not happen: a video that was not
// watched to its end earns nothing, a load that found no video fails with
// a no-fill code.
//
// Calls into a service and its ads come from the main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orin::services {

// Error codes of failed loads and shows, as the video-ad services number
// them; -1 stands for an event without an error.
struct AdErrorCode {
    static constexpr int kNone = -1;
    static constexpr int kInternalError = 0;
    static constexpr int kInvalidRequest = 1;
    static constexpr int kNetworkError = 2;
    static constexpr int kNoFill = 3;
    static constexpr int kAppIdMissing = 8;
    static constexpr int kMediationNoFill = 9;
    static constexpr int kRequestIdMismatch = 10;
};

struct AdError {
    int code = AdErrorCode::kNone;
    std::string message;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

// The events of one rewarded video, on the service's thread. Each load ends
// in loaded or failed to load; each show in failed to show, or in shown,
// then (for a full watch) user earned reward, then closed.
class IRewardedAdListener {
public:
    virtual ~IRewardedAdListener() = default;
    virtual void OnAdLoaded() = 0;
    virtual void OnAdFailedToLoad(const AdError& error) = 0;
    virtual void OnAdShown() = 0;
    virtual void OnAdFailedToShow(const AdError& error) = 0;
    virtual void OnUserEarnedReward(const AdReward& reward) = 0;
    virtual void OnAdClosed() = 0;
};

class IRewardedAd {
public:
    virtual ~IRewardedAd() = default;
    // Asks for a video; answers loaded or failed to load.
    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video full screen over the game.
    virtual void Show() = 0;
    // No event of this video reaches its listener once Destroy has returned
    // (one already running on the service thread may still finish). A video
    // on screen is taken down without reward.
    virtual void Destroy() = 0;
};

class IAdsService {
public:
    virtual ~IAdsService() = default;
    // "house", "none", ...
    virtual std::string_view Name() const = 0;
    // Starts the service; `onInitialized` runs on the service's thread once
    // it is ready for ads.
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    // A video of the placement `unitId` whose events go to `listener`.
    virtual std::unique_ptr<IRewardedAd> CreateRewardedAd(std::string_view unitId,
                                                          std::shared_ptr<IRewardedAdListener> listener) = 0;
};

}  // namespace orin::services
