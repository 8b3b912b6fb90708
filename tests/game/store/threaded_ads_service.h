/*
 * Plays scripted outcomes of rewarded ads. A test queues plans in the service; an ad's load takes
 * the front plan, keeps it if the load succeeds, and its show then turns the plan into callbacks.
 * Service, ads and posted jobs share their data through shared pointers, so a job can still run
 * after the ad that posted it is gone. One mutex guards the queue and counters, another each ad's
 * own state; they are never held together, nor during a callback, so a listener may call back in.
 */
#pragma once
// A stand-in for a phone's ads service in the tests: it answers every call
// on a thread of its own after a delay, as the real one does, and plays the
// outcomes a test queues (a video, a no-fill, an error, a player who closes
// the video early). What is not queued is a no-fill.

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/services/ads_service.h"
#include "engine/services/service_thread.h"

namespace vela::store_test {

// One outcome. `code` matters for the two error kinds, `watchToEnd` and `rewardAmount` for a
// video. The defaults give a video watched to its end that pays 1.
struct AdPlan {
    enum Kind { Video, LoadError, ShowError };
    Kind kind = Video;
    int code = 0;
    bool watchToEnd = true;
    double rewardAmount = 1.0;
};

class ThreadedAdsService final : public orin::services::IAdsService {
public:
    struct Shared {
        std::mutex mutex;
        std::deque<AdPlan> plans;
        int loads = 0;
        int shows = 0;
        bool initialized = false;
        // Read each time a call is posted, so a test can change it between calls.
        std::chrono::milliseconds delay{5};
    };

    ThreadedAdsService() : m_shared(std::make_shared<Shared>()), m_thread(std::make_shared<orin::services::ServiceThread>("test ads")) {}
    // The ads hold the thread too, so it is stopped here explicitly and not left to its last
    // owner.
    ~ThreadedAdsService() override { m_thread->Stop(); }

    std::string_view Name() const override { return "test"; }
    void Initialize(std::function<void()> onInitialized) override {
        // The job captures the shared data and not `this`, so it does not depend on the service's
        // lifetime.
        auto shared = m_shared;
        m_thread->Post(
            [shared, onInitialized] {
                {
                    std::lock_guard lock(shared->mutex);
                    // Set before the callback runs, and the lock is released first, because
                    // std::mutex may not be locked twice by one thread.
                    shared->initialized = true;
                }
                onInitialized();
            },
            m_shared->delay);
    }
    std::unique_ptr<orin::services::IRewardedAd> CreateRewardedAd(
        std::string_view, std::shared_ptr<orin::services::IRewardedAdListener> listener) override;

    void Queue(AdPlan plan) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->plans.push_back(plan);
    }
    int loads() const {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->loads;
    }
    int shows() const {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->shows;
    }
    const std::shared_ptr<Shared>& shared() const { return m_shared; }

private:
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<orin::services::ServiceThread> m_thread;
    friend class ThreadedAd;
};

class ThreadedAd final : public orin::services::IRewardedAd {
public:
    ThreadedAd(std::shared_ptr<ThreadedAdsService::Shared> shared, std::shared_ptr<orin::services::ServiceThread> thread,
               std::shared_ptr<orin::services::IRewardedAdListener> listener)
        : m_state(std::make_shared<State>()), m_shared(std::move(shared)), m_thread(std::move(thread)) {
        m_state->listener = std::move(listener);
    }
    // Drops the listener, so jobs of this ad that run later find none and report nothing.
    ~ThreadedAd() override { Destroy(); }

    void LoadAd() override {
        auto state = m_state;
        auto shared = m_shared;
        m_thread->Post(
            [state, shared] {
                AdPlan plan;
                // Needed because a default plan is a video: without this flag an empty queue would
                // look like a successful load.
                bool planned = false;
                {
                    std::lock_guard lock(shared->mutex);
                    // Counted, and the plan used up, even if the ad has been destroyed in the
                    // meantime.
                    ++shared->loads;
                    if (!shared->plans.empty()) {
                        plan = shared->plans.front();
                        shared->plans.pop_front();
                        planned = true;
                    }
                }
                // A copy that keeps the listener alive through the callback, even if Destroy is
                // called while it runs.
                auto l = state->Listener();
                if (!l) return;
                if (!planned) {
                    l->OnAdFailedToLoad({3, "no fill"});
                } else if (plan.kind == AdPlan::LoadError) {
                    l->OnAdFailedToLoad({plan.code, "load error"});
                } else {
                    {
                        std::lock_guard lock(state->mutex);
                        state->plan = plan;
                        // Set before OnAdLoaded, so IsLoaded is already true inside the callback.
                        // A ShowError plan also gets here: it loads normally and fails in Show.
                        state->loaded = true;
                    }
                    l->OnAdLoaded();
                }
            },
            m_shared->delay);
    }
    bool IsLoaded() const override {
        std::lock_guard lock(m_state->mutex);
        return m_state->loaded;
    }
    void Show() override {
        auto state = m_state;
        auto shared = m_shared;
        m_thread->Post(
            [state, shared] {
                AdPlan plan;
                bool loaded = false;
                {
                    std::lock_guard lock(state->mutex);
                    plan = state->plan;
                    loaded = state->loaded;
                    // A load is good for one show. A second Show without a new load fails with
                    // code 0.
                    state->loaded = false;
                }
                {
                    std::lock_guard lock(shared->mutex);
                    // Counts each show that was asked for, including those that fail.
                    ++shared->shows;
                }
                auto l = state->Listener();
                if (!l) return;
                if (!loaded || plan.kind == AdPlan::ShowError) {
                    l->OnAdFailedToShow({loaded ? plan.code : 0, "cannot show"});
                    return;
                }
                l->OnAdShown();
                // The reward comes between shown and closed; a player who leaves early gets the
                // same sequence without it.
                if (plan.watchToEnd) l->OnUserEarnedReward({"Reward", plan.rewardAmount});
                l->OnAdClosed();
            },
            m_shared->delay);
    }
    void Destroy() override {
        std::lock_guard lock(m_state->mutex);
        m_state->listener.reset();
    }

private:
    // Separate from the ad because posted jobs hold it and may outlive the ad.
    struct State {
        std::mutex mutex;
        std::shared_ptr<orin::services::IRewardedAdListener> listener;
        AdPlan plan;
        bool loaded = false;
        std::shared_ptr<orin::services::IRewardedAdListener> Listener() {
            std::lock_guard lock(mutex);
            return listener;
        }
    };
    std::shared_ptr<State> m_state;
    std::shared_ptr<ThreadedAdsService::Shared> m_shared;
    std::shared_ptr<orin::services::ServiceThread> m_thread;
};

// Defined down here because make_unique needs the complete ThreadedAd. The first argument is
// ignored: all ads draw from the same queue.
inline std::unique_ptr<orin::services::IRewardedAd> ThreadedAdsService::CreateRewardedAd(
    std::string_view, std::shared_ptr<orin::services::IRewardedAdListener> listener) {
    return std::make_unique<ThreadedAd>(m_shared, m_thread, std::move(listener));
}

}  // namespace vela::store_test
