/*
 * Runs two ads services on one pattern: video objects post work to their service's thread, where
 * listener events go out through Emit, which drops them once the video is destroyed. In the house
 * service a load checks the day's count, then reads and parses the clip; a show on the main thread
 * uses up that load, counts a view and opens the player, whose finish callback posts reward and
 * close. Video objects share ownership of the Core, so they may outlive the service object. The
 * no-fill service answers loads and shows with failures.
 */
#include "engine/services/house_ads_service.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/services/house_video_clip.h"
#include "engine/services/house_video_player.h"
#include "engine/services/service_thread.h"

namespace orin::services {
namespace {

// What one video object keeps; shared with the tasks of the service thread.
struct AdState {
    explicit AdState(std::shared_ptr<IRewardedAdListener> l) : listener(std::move(l)) {}
    const std::shared_ptr<IRewardedAdListener> listener;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> loaded{false};
    std::mutex mutex;
    std::shared_ptr<const HouseVideoClip> clip;  // under mutex
};

// Runs `event` on the listener unless the video was destroyed first.
template <class F>
void Emit(const std::shared_ptr<AdState>& state, F&& event) {
    // Tested when the task runs, not when it is posted, so events still queued at the time of
    // Destroy() are dropped as well.
    if (!state->destroyed.load() && state->listener) event(*state->listener);
}

// Whole days since the epoch: 86399 seconds give day 0, 86400 give day 1.
std::int64_t DaysOf(std::time_t t) { return static_cast<std::int64_t>(t) / 86400; }

// Loads the whole file unchanged. Only a failed open is an error here; an empty file gives an
// empty text, which the clip parser then refuses as not JSON.
bool ReadFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": the house video cannot be read";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

// The service's settings and its count of today's views; shared with the
// video objects and with the tasks (never the thread itself, so the last
// owner of the thread is always on the main thread).
struct HouseShared {
    explicit HouseShared(HouseAdsSettings s) : settings(std::move(s)) {}
    // Const after construction, so both threads read it without the mutex; the lock covers only
    // day and views.
    const HouseAdsSettings settings;
    mutable std::mutex mutex;
    std::int64_t day = 0;
    int views = 0;

    std::int64_t Today() const { return settings.today ? settings.today() : HouseAdsService::LocalDay(); }
    // A count kept for another day reads as 0 and is left in place; the reset itself happens in
    // AddView().
    int ViewsOn(std::int64_t d) const {
        std::lock_guard lock(mutex);
        return d == day ? views : 0;
    }
    void AddView(std::int64_t d) {
        std::lock_guard lock(mutex);
        if (d != day) {
            day = d;
            views = 0;
        }
        ++views;
    }
};

struct HouseAdsService::Core {
    explicit Core(HouseAdsSettings s) : shared(std::make_shared<HouseShared>(std::move(s))), thread("house ads") {}
    // Stops the thread in the destructor body, while the other members still exist.
    ~Core() { thread.Stop(); }
    std::shared_ptr<HouseShared> shared;
    ServiceThread thread;
};

namespace {

class HouseRewardedAd final : public IRewardedAd {
public:
    HouseRewardedAd(std::shared_ptr<HouseAdsService::Core> core, std::shared_ptr<IRewardedAdListener> listener)
        : m_core(std::move(core)), m_state(std::make_shared<AdState>(std::move(listener))) {}
    ~HouseRewardedAd() override { Destroy(); }

    void LoadAd() override {
        if (m_state->destroyed) return;
        // Cleared at once, not in the task, so an earlier video cannot be shown while the new load
        // is waiting.
        m_state->loaded = false;
        std::shared_ptr<AdState> state = m_state;
        // The task holds the settings and the count but not the Core. A task owning the Core could
        // become its last owner and would then stop the service's thread from that very thread.
        std::shared_ptr<HouseShared> shared = m_core->shared;
        m_core->thread.Post(
            [state, shared] {
                if (state->destroyed) return;
                const HouseAdsSettings& s = shared->settings;
                // Counted when the task runs, after the load delay. With a limit of 20, a count of
                // 19 still loads and a count of 20 is a no-fill.
                const int views = shared->ViewsOn(shared->Today());
                if (s.dailyViews <= 0 || views >= s.dailyViews) {
                    Emit(state, [&](IRewardedAdListener& l) {
                        l.OnAdFailedToLoad({AdErrorCode::kNoFill, "no fill: the house video has been shown " +
                                                                      std::to_string(views) + " times today"});
                    });
                    return;
                }
                std::string text;
                std::string error;
                if (!ReadFile(s.clipFile, text, error)) {
                    Emit(state, [&](IRewardedAdListener& l) { l.OnAdFailedToLoad({AdErrorCode::kInternalError, error}); });
                    return;
                }
                HouseVideoClipResult parsed = ParseHouseVideoClip(text, s.clipFile.filename().string());
                if (!parsed.ok) {
                    Emit(state, [&](IRewardedAdListener& l) {
                        l.OnAdFailedToLoad({AdErrorCode::kInternalError, parsed.error});
                    });
                    return;
                }
                {
                    std::lock_guard lock(state->mutex);
                    state->clip = std::make_shared<const HouseVideoClip>(std::move(parsed.clip));
                }
                // Set only after the clip is stored, so that Show(), on seeing the flag, also
                // finds a clip.
                state->loaded = true;
                Emit(state, [](IRewardedAdListener& l) { l.OnAdLoaded(); });
            },
            shared->settings.loadDelay);
    }

    bool IsLoaded() const override { return m_state->loaded; }

    void Show() override {
        if (m_state->destroyed) return;
        std::string why;
        std::shared_ptr<const HouseVideoClip> clip;
        {
            // Copying the pointer under the lock is enough: the clip itself is const, and this
            // copy keeps it alive even if a later load replaces it.
            std::lock_guard lock(m_state->mutex);
            clip = m_state->clip;
        }
        World* world = World::Current();
        std::shared_ptr<const SpriteAtlas> atlas;
        if (!m_state->loaded || !clip) {
            why = "no video is loaded";
        } else if (!world) {
            why = "there is no screen to show the video on";
        } else if (HouseVideoPlayer::Find()) {
            why = "another video is on screen";
        } else {
            // The last step that can fail, and it fills in the reason itself. A null atlas
            // therefore stands for any of the failures in this chain.
            atlas = Resources::Of(*world).LoadAtlas(clip->atlas, why);
        }
        // A failed show returns before the load is used up and before a view is counted, so a
        // loaded video can be tried again.
        if (!atlas) {
            Post([why](IRewardedAdListener& l) { l.OnAdFailedToShow({AdErrorCode::kInternalError, why}); });
            return;
        }
        const HouseAdsSettings& s = m_core->shared->settings;
        // A video plays once; the next show needs a new load.
        m_state->loaded = false;
        // The view counts when the video starts, not when it is watched through, so closing it
        // early still uses one of the day's videos.
        m_core->shared->AddView(m_core->shared->Today());
        HouseVideoPlayer::Setup setup;
        setup.clip = clip;
        setup.atlas = atlas;
        setup.text = s.text;
        setup.fontName = s.fontName ? s.fontName() : std::string();
        setup.muteCategory = s.muteCategory;
        // Weak pointers keep the player from prolonging the life of the service or the video
        // object. If either is gone when the clip finishes, no event is posted.
        std::weak_ptr<HouseAdsService::Core> core = m_core;
        std::weak_ptr<AdState> weakState = m_state;
        const AdReward reward = s.reward;
        setup.onFinished = [core, weakState, reward](bool fullyWatched) {
            std::shared_ptr<HouseAdsService::Core> c = core.lock();
            std::shared_ptr<AdState> state = weakState.lock();
            if (!c || !state) return;
            // The reward goes out before the close, in one task, so no other event of this service
            // comes between them. Each Emit checks for destruction again, so a Destroy() between
            // the two still holds back the close.
            c->thread.Post([state, reward, fullyWatched] {
                if (fullyWatched) Emit(state, [&](IRewardedAdListener& l) { l.OnUserEarnedReward(reward); });
                Emit(state, [](IRewardedAdListener& l) { l.OnAdClosed(); });
            });
        };
        // Kept so that Destroy() can take the player off the screen.
        m_player = HouseVideoPlayer::Open(*world, std::move(setup));
        Post([](IRewardedAdListener& l) { l.OnAdShown(); });
    }

    void Destroy() override {
        // The exchange makes a second call do nothing, which matters because the destructor calls
        // Destroy() too. The flag is up before Dismiss(), so whatever the player reports while
        // being taken down no longer reaches the listener.
        if (m_state->destroyed.exchange(true)) return;
        if (HouseVideoPlayer* player = m_player.Get(); player && !player->IsDestroyed()) player->Dismiss();
        m_player = nullptr;
    }

private:
    template <class F>
    void Post(F event) {
        // The task captures the state rather than this object, which may be deleted before the
        // event runs.
        std::shared_ptr<AdState> state = m_state;
        m_core->thread.Post([state, event] { Emit(state, event); });
    }

    std::shared_ptr<HouseAdsService::Core> m_core;
    std::shared_ptr<AdState> m_state;
    Ref<HouseVideoPlayer> m_player;
};

}  // namespace

HouseAdsService::HouseAdsService(HouseAdsSettings settings) : m_core(std::make_shared<Core>(std::move(settings))) {}

HouseAdsService::~HouseAdsService() = default;

void HouseAdsService::Initialize(std::function<void()> onInitialized) {
    if (!onInitialized) return;
    m_core->thread.Post(std::move(onInitialized), m_core->shared->settings.initDelay);
}

std::unique_ptr<IRewardedAd> HouseAdsService::CreateRewardedAd(std::string_view /*unitId*/,
                                                               std::shared_ptr<IRewardedAdListener> listener) {
    // The placement is ignored: each unit id gets the same house clip and draws on the same daily
    // count.
    return std::make_unique<HouseRewardedAd>(m_core, std::move(listener));
}

int HouseAdsService::ViewsToday() const { return m_core->shared->ViewsOn(m_core->shared->Today()); }

std::int64_t HouseAdsService::LocalDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // timegm reads the local calendar fields as if they were UTC, so the day changes at local
    // midnight. With a clock two hours ahead, 82800 seconds (23:00 UTC) become 01:00 of the next
    // day, 90000 seconds, which is day 1.
    return DaysOf(timegm(&local));
}

// ---------------------------------------------------------------- none

struct NoFillAdsService::Core {
    Core() : thread("no-fill ads") {}
    ~Core() { thread.Stop(); }
    ServiceThread thread;
};

namespace {

class NoFillRewardedAd final : public IRewardedAd {
public:
    NoFillRewardedAd(std::shared_ptr<NoFillAdsService::Core> core, std::shared_ptr<IRewardedAdListener> listener)
        : m_core(std::move(core)), m_state(std::make_shared<AdState>(std::move(listener))) {}
    ~NoFillRewardedAd() override { Destroy(); }

    void LoadAd() override {
        // No check for destruction is needed here, since Emit makes it when the task runs.
        std::shared_ptr<AdState> state = m_state;
        m_core->thread.Post([state] {
            Emit(state, [](IRewardedAdListener& l) {
                l.OnAdFailedToLoad({AdErrorCode::kMediationNoFill, "no fill: no ads provider is set up"});
            });
        });
    }
    bool IsLoaded() const override { return false; }
    void Show() override {
        std::shared_ptr<AdState> state = m_state;
        m_core->thread.Post([state] {
            Emit(state, [](IRewardedAdListener& l) {
                l.OnAdFailedToShow({AdErrorCode::kInternalError, "no video is loaded"});
            });
        });
    }
    void Destroy() override { m_state->destroyed = true; }

private:
    std::shared_ptr<NoFillAdsService::Core> m_core;
    std::shared_ptr<AdState> m_state;
};

}  // namespace

NoFillAdsService::NoFillAdsService() : m_core(std::make_shared<Core>()) {}
NoFillAdsService::~NoFillAdsService() = default;

void NoFillAdsService::Initialize(std::function<void()> onInitialized) {
    if (onInitialized) m_core->thread.Post(std::move(onInitialized));
}

std::unique_ptr<IRewardedAd> NoFillAdsService::CreateRewardedAd(std::string_view /*unitId*/,
                                                                std::shared_ptr<IRewardedAdListener> listener) {
    return std::make_unique<NoFillRewardedAd>(m_core, std::move(listener));
}

}  // namespace orin::services
