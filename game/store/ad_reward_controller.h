#pragma once
// Drives the rewarded videos of the ads service for the store window: keeps
// one video loaded ahead, shows it on request (loading first when the one
// ahead failed), and reports failures, the reward and the close to the one
// waiting. Owned by the ads adapter, which starts it once the service is
// initialised.
//
// The service raises its events on its own thread; the controller's
// listener only hands them to the main thread, where every change of state
// is made. (Setting the state on the service's thread would race with a
// request on the main thread: a video that loads while the player asks for
// it could be left unshown.) Events of a video that has been replaced are
// dropped, and so is a caller that is gone.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/resources/interface_ref.h"
#include "engine/services/ads_service.h"
#include "game/store/rewarded_ad_callback.h"

namespace vela {

enum class AdState : int {
    None = -1,
    Ready = 0,
    Init = 1,
    Request = 2,
    Loaded = 3,
    FailedToLoad = 4,
    Show = 6,
    FailedLoadNoFill = 7,
};

class AdRewardController {
public:
    explicit AdRewardController(orin::services::IAdsService* service = nullptr);
    ~AdRewardController();
    AdRewardController(const AdRewardController&) = delete;
    AdRewardController& operator=(const AdRewardController&) = delete;

    void SetService(orin::services::IAdsService* service) { m_service = service; }

    void Init(std::string unitId);
    void PreRequest();
    void Show(orin::InterfaceRef<IRewardedAdCallback> callback);
    // The one waiting gave up (its window closed): a video that arrives
    // later is not shown, and nothing more is told.
    void CancelShow();

    AdState state() const { return _state; }
    bool loadedAndShow() const { return _loadedAndShow; }
    bool HasCallback() const { return static_cast<bool>(_rewardedAdCallback.component()); }
    const std::string& unitId() const { return _unitId; }
    // Videos created so far.
    int requests() const { return m_requests; }

    struct Listener;

private:
    void CreateAndRequest(bool preRequest);
    void DoShow();
    // Main thread: the events of video `generation`.
    void HandleLoaded(std::uint64_t generation);
    void HandleFailedToLoad(std::uint64_t generation, bool preRequest, int code);
    void HandleFailedToShow(std::uint64_t generation, int code);
    void HandleEarned(std::uint64_t generation, double amount);
    void HandleClosed(std::uint64_t generation);
    IRewardedAdCallback* TakeCallback();

    orin::services::IAdsService* m_service = nullptr;
    std::unique_ptr<orin::services::IRewardedAd> _rewardedAd;
    orin::InterfaceRef<IRewardedAdCallback> _rewardedAdCallback;
    AdState _state = AdState::Ready;
    bool _loadedAndShow = false;
    std::string _unitId;
    bool _hasReward = false;
    double _rewardAmount = 0.0;
    bool _userEarnedReward = false;
    std::uint64_t m_generation = 0;
    int m_requests = 0;
    // The listener's way back: cleared when the controller goes.
    std::shared_ptr<AdRewardController*> m_self;
};

}  // namespace vela
