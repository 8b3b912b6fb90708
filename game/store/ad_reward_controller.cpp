/*
 * Keeps a rewarded video loaded ahead and takes it through request, load, show and close with one
 * state variable. CreateAndRequest replaces the video and raises m_generation; the Listener made
 * for it carries that number, and the handlers compare it before they act. A Show that comes
 * during loading sets _loadedAndShow, and HandleLoaded then finishes it. HandleClosed reports to
 * the caller and requests the next video. Init has to come before PreRequest, since it sets the
 * unit id the video is created with.
 */
#include "game/store/ad_reward_controller.h"

#include "game/util/util.h"

namespace vela {

using orin::services::AdError;
using orin::services::AdReward;

// One per video: carries its events to the main thread, tagged with the
// video's number.
struct AdRewardController::Listener final : orin::services::IRewardedAdListener {
    Listener(std::weak_ptr<AdRewardController*> o, std::uint64_t g, bool pre)
        : owner(std::move(o)), generation(g), preRequest(pre) {}

    template <class F>
    void Post(F f) {
        // The task takes its own copy of the weak pointer instead of the listener's this, so it
        // does not need the listener to be alive when it runs. The owner is checked at that
        // moment, not when the event is posted.
        std::weak_ptr<AdRewardController*> weak = owner;
        util::Util::RunMainTreadTask([weak, f] {
            if (std::shared_ptr<AdRewardController*> o = weak.lock(); o && *o) f(**o);
        });
    }

    void OnAdLoaded() override {
        Post([g = generation](AdRewardController& c) { c.HandleLoaded(g); });
    }
    void OnAdFailedToLoad(const AdError& error) override {
        Post([g = generation, pre = preRequest, code = error.code](AdRewardController& c) {
            c.HandleFailedToLoad(g, pre, code);
        });
    }
    void OnAdShown() override {}
    void OnAdFailedToShow(const AdError& error) override {
        Post([g = generation, code = error.code](AdRewardController& c) { c.HandleFailedToShow(g, code); });
    }
    void OnUserEarnedReward(const AdReward& reward) override {
        Post([g = generation, amount = reward.amount](AdRewardController& c) { c.HandleEarned(g, amount); });
    }
    void OnAdClosed() override {
        Post([g = generation](AdRewardController& c) { c.HandleClosed(g); });
    }

    const std::weak_ptr<AdRewardController*> owner;
    const std::uint64_t generation;
    const bool preRequest;
};

AdRewardController::AdRewardController(orin::services::IAdsService* service)
    : m_service(service), m_self(std::make_shared<AdRewardController*>(this)) {}

// Clears the shared pointer before the video is destroyed, so that tasks still queued for the main
// thread find null and do nothing.
AdRewardController::~AdRewardController() {
    *m_self = nullptr;
    if (_rewardedAd) _rewardedAd->Destroy();
}

void AdRewardController::Init(std::string unitId) {
    _unitId = std::move(unitId);
    _state = AdState::Init;
}

void AdRewardController::PreRequest() {
    _state = AdState::Request;
    CreateAndRequest(true);
}

void AdRewardController::CreateAndRequest(bool preRequest) {
    if (_rewardedAd) {
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
    _hasReward = false;
    _rewardAmount = 0.0;
    _userEarnedReward = false;
    if (!m_service) return;
    // Raised before the listener is made, so the two numbers match. The first video gets 1; once a
    // second is requested, m_generation is 2 and an event tagged 1 is dropped.
    ++m_generation;
    ++m_requests;
    _rewardedAd = m_service->CreateRewardedAd(_unitId, std::make_shared<Listener>(m_self, m_generation, preRequest));
    if (_rewardedAd) _rewardedAd->LoadAd();
}

void AdRewardController::Show(orin::InterfaceRef<IRewardedAdCallback> callback) {
    _rewardedAdCallback = callback;
    DoShow();
}

void AdRewardController::DoShow() {
    switch (_state) {
        case AdState::Loaded:
            if (_rewardedAd) {
                _state = AdState::Show;
                _rewardedAd->Show();
            }
            break;
        // A failed video is replaced by a new one, requested with preRequest false so that another
        // failure reaches the callback. The show itself waits for HandleLoaded.
        case AdState::FailedToLoad:
        case AdState::FailedLoadNoFill:
            _state = AdState::Request;
            CreateAndRequest(false);
            _loadedAndShow = true;
            break;
        case AdState::Request:
            _loadedAndShow = true;
            break;
        default:
            break;
    }
}

void AdRewardController::CancelShow() {
    _loadedAndShow = false;
    // A video on screen goes on (the player closes it); only a waiting show
    // and the window's outcome are given up.
    if (_state != AdState::Show) _rewardedAdCallback.Reset();
}

// Forgets the callback before the caller uses it, so it hears one failure at most. It may also
// call Show from inside that report without its new registration being wiped afterwards.
IRewardedAdCallback* AdRewardController::TakeCallback() {
    IRewardedAdCallback* callback = _rewardedAdCallback.Get();
    _rewardedAdCallback.Reset();
    return callback;
}

void AdRewardController::HandleLoaded(std::uint64_t generation) {
    if (generation != m_generation) return;
    _state = AdState::Loaded;
    if (_loadedAndShow) {
        _loadedAndShow = false;
        DoShow();
    }
}

void AdRewardController::HandleFailedToLoad(std::uint64_t generation, bool preRequest, int code) {
    if (generation != m_generation) return;
    if (preRequest) {
        _state = util::Util::CheckNoFill(code) ? AdState::FailedLoadNoFill : AdState::FailedToLoad;
        return;
    }
    _state = AdState::FailedToLoad;
    _loadedAndShow = false;
    if (IRewardedAdCallback* callback = TakeCallback()) callback->OnRewardedAdLoadFailed(code);
}

void AdRewardController::HandleFailedToShow(std::uint64_t generation, int code) {
    if (generation != m_generation) return;
    // Set before the callback runs, so a Show made from inside it finds the failed state and
    // starts a new request.
    _state = AdState::FailedToLoad;
    if (IRewardedAdCallback* callback = TakeCallback()) callback->OnRewardedAdShowFailed(code);
}

// Only stores the reward; HandleClosed hands it on. For an amount of 5 the caller hears
// OnRewardedAdRewarded(true, 5) and then OnRewardedAdClosed, both after the video has closed.
void AdRewardController::HandleEarned(std::uint64_t generation, double amount) {
    if (generation != m_generation) return;
    _userEarnedReward = true;
    _hasReward = true;
    _rewardAmount = amount;
}

void AdRewardController::HandleClosed(std::uint64_t generation) {
    if (generation != m_generation) return;
    // The caller is read once: a callback may end the window it belongs to.
    orin::InterfaceRef<IRewardedAdCallback> caller = _rewardedAdCallback;
    _rewardedAdCallback.Reset();
    if (_userEarnedReward) {
        _userEarnedReward = false;
        if (IRewardedAdCallback* c = caller.Get()) c->OnRewardedAdRewarded(true, _hasReward ? _rewardAmount : 0.0);
    }
    // The reference is resolved again here, because the reward callback just above may have ended
    // the caller.
    if (IRewardedAdCallback* c = caller.Get()) c->OnRewardedAdClosed();
    _state = AdState::Request;
    CreateAndRequest(false);
}

}  // namespace vela
