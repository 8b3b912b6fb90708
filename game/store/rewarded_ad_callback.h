#pragma once
// What the rewarded-video controller tells the one waiting for a video (the
// store window), always on the main thread, at most one outcome per
// request: a failed load or show with the service's error code (-1 for
// none), or the reward (before) and the close of a video that was shown.

#include <string>

namespace vela {

class IRewardedAdCallback {
public:
    virtual ~IRewardedAdCallback() = default;
    virtual void OnRewardedAdLoadFailed(int errorCode) = 0;
    virtual void OnRewardedAdShowFailed(int errorCode) = 0;
    virtual void OnRewardedAdClosed() = 0;
    virtual void OnRewardedAdRewarded(bool success, double amount) = 0;
};

// What the offerwall adapter tells the one waiting for the offerwall (the
// store window), on the main thread, at most once per request.
class IOfferwallListener {
public:
    virtual ~IOfferwallListener() = default;
    virtual void OnOfferwallConnectFailed() = 0;
    virtual void OnOfferwallRequestFailed(const std::string& error) = 0;
    virtual void OnOfferwallDismiss() = 0;
};

}  // namespace vela
