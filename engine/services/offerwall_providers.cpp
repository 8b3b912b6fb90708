/*
 * Two offerwall services that work without a real offerwall behind them: one refuses every
 * connection and request, the other acts out a whole session under a test's control. Calls post
 * tasks to a service thread, and the tasks report through the listener, so events arrive on that
 * thread and not inside the call. Tasks hold a shared pointer to the listener holder or the test
 * state, never to the service itself. In the test service a placement goes from loading to ready
 * to shown, and every such change happens under the state's mutex, which is released before an
 * event goes out.
 */
#include "engine/services/offerwall_providers.h"

#include <map>
#include <mutex>

#include "engine/services/service_thread.h"

namespace orin::services {

// ---------------------------------------------------------------- none

namespace {

// The listener is set on the caller's thread and read on the service thread, hence the lock.
struct ListenerHolder {
    std::mutex mutex;
    std::shared_ptr<IOfferwallEvents> listener;

    // Returns a shared copy, so the listener stays alive through its event even if SetListener
    // replaces it meanwhile, and the event runs without the lock held.
    std::shared_ptr<IOfferwallEvents> Get() {
        std::lock_guard lock(mutex);
        return listener;
    }
    void Set(std::shared_ptr<IOfferwallEvents> l) {
        std::lock_guard lock(mutex);
        listener = std::move(l);
    }
};

}  // namespace

struct NoneOfferwallService::Core {
    Core() : thread("offerwall none") {}
    // Stops the thread before any member is destroyed.
    ~Core() { thread.Stop(); }
    std::shared_ptr<ListenerHolder> holder = std::make_shared<ListenerHolder>();
    ServiceThread thread;
};

NoneOfferwallService::NoneOfferwallService() : m_core(std::make_shared<Core>()) {}
NoneOfferwallService::~NoneOfferwallService() = default;

void NoneOfferwallService::SetListener(std::shared_ptr<IOfferwallEvents> listener) {
    m_core->holder->Set(std::move(listener));
}

void NoneOfferwallService::Connect(std::string_view /*appKey*/) {
    // The task captures the holder and looks the listener up when it runs, so a listener set after
    // this call but before the task still gets the event.
    std::shared_ptr<ListenerHolder> holder = m_core->holder;
    m_core->thread.Post([holder] {
        if (auto l = holder->Get()) l->OnConnectFailure("no offerwall is set up");
    });
}

void NoneOfferwallService::RequestContent(std::string_view placement) {
    std::shared_ptr<ListenerHolder> holder = m_core->holder;
    m_core->thread.Post([holder, p = std::string(placement)] {
        if (auto l = holder->Get()) l->OnRequestFailure(p, "not connected");
    });
}

// Requests always fail here, so there is never content to show and no event is sent.
void NoneOfferwallService::ShowContent(std::string_view /*placement*/) {}

// ---------------------------------------------------------------- test

namespace {

struct TestState : ListenerHolder {
    explicit TestState(TestOfferwallSettings s) : settings(std::move(s)) {}
    // Const after construction, so it is read from both threads without the lock.
    const TestOfferwallSettings settings;
    // Everything below under `mutex`.
    bool connected = false;
    bool debug = true;
    // How many of the coming connects, and below of the coming requests, are still to fail; the
    // tasks count them down.
    int failConnects = 0;
    int failRequests = 0;
    int connects = 0;
    // Currency earned through CompleteOffer and not yet collected by GetCurrencyBalance.
    int pending = 0;
    int notices = 0;
    int lastNotice = 0;
    // A missing placement and one stored as false mean the same: nothing to show.
    std::map<std::string, bool, std::less<>> ready;
    // Requests that succeeded and whose content is still on its way.
    std::map<std::string, bool, std::less<>> loading;
    std::string shown;  // the placement on screen, "" for none

    // Must be called without the mutex held: Get locks it, and a std::mutex cannot be locked twice
    // by one thread. The event has run by the time this returns, so callers may capture locals by
    // reference.
    template <class F>
    void Emit(F&& event) {
        if (auto l = Get()) event(*l);
    }
};

}  // namespace

struct TestOfferwallService::Core {
    explicit Core(TestOfferwallSettings s) : state(std::make_shared<TestState>(std::move(s))), thread("offerwall test") {}
    ~Core() { thread.Stop(); }
    std::shared_ptr<TestState> state;
    ServiceThread thread;
};

TestOfferwallService::TestOfferwallService(TestOfferwallSettings settings)
    : m_core(std::make_shared<Core>(std::move(settings))) {}

TestOfferwallService::~TestOfferwallService() = default;

void TestOfferwallService::SetListener(std::shared_ptr<IOfferwallEvents> listener) {
    m_core->state->Set(std::move(listener));
}

void TestOfferwallService::SetDebugEnabled(bool enabled) {
    std::lock_guard lock(m_core->state->mutex);
    m_core->state->debug = enabled;
}

bool TestOfferwallService::IsConnected() const {
    std::lock_guard lock(m_core->state->mutex);
    return m_core->state->connected;
}

// Counts the call at once, while the outcome is decided when the delayed task runs. After
// FailNextConnects(2) the next two tasks fail and the third connects.
void TestOfferwallService::Connect(std::string_view /*appKey*/) {
    std::shared_ptr<TestState> s = m_core->state;
    {
        std::lock_guard lock(s->mutex);
        ++s->connects;
    }
    m_core->thread.Post(
        [s] {
            bool fail = false;
            {
                std::lock_guard lock(s->mutex);
                if (s->failConnects > 0) {
                    --s->failConnects;
                    // A refused attempt leaves `connected` as it was, so a service that is already
                    // connected stays so.
                    fail = true;
                } else {
                    s->connected = true;
                }
            }
            if (fail) {
                s->Emit([](IOfferwallEvents& l) { l.OnConnectFailure("the test offerwall refused the connection"); });
            } else {
                s->Emit([](IOfferwallEvents& l) { l.OnConnectSuccess(); });
            }
        },
        s->settings.connectDelay);
}

void TestOfferwallService::RequestContent(std::string_view placement) {
    std::shared_ptr<TestState> s = m_core->state;
    const std::string p(placement);
    // The answer, then (after its own delay) the content. Both tasks are
    // posted here, on the caller's thread, and hold only the state: the
    // service thread never owns its own service.
    m_core->thread.Post(
        [s, p] {
            std::string error;
            {
                std::lock_guard lock(s->mutex);
                // The connection is checked first, so a request made while unconnected does not
                // use up one of the planned failures.
                if (!s->connected) {
                    error = "not connected";
                } else if (s->failRequests > 0) {
                    --s->failRequests;
                    error = "the test offerwall has no content now";
                } else {
                    s->loading[p] = true;
                }
            }
            if (!error.empty()) {
                s->Emit([&](IOfferwallEvents& l) { l.OnRequestFailure(p, error); });
                return;
            }
            s->Emit([&](IOfferwallEvents& l) { l.OnRequestSuccess(p); });
        },
        s->settings.requestDelay);
    m_core->thread.Post(
        [s, p] {
            {
                std::lock_guard lock(s->mutex);
                auto it = s->loading.find(p);
                // The flag is set only by a successful answer, so after a failed request this task
                // ends silently. It also merges overlapping requests for one placement: if both
                // are answered before the first content arrives, the first task clears the flag
                // and the second stops here, giving two successes but one OnContentReady.
                if (it == s->loading.end() || !it->second) return;
                it->second = false;
                s->ready[p] = true;
            }
            s->Emit([&](IOfferwallEvents& l) { l.OnContentReady(p); });
        },
        s->settings.requestDelay + s->settings.readyDelay);
}

bool TestOfferwallService::IsContentReady(std::string_view placement) const {
    std::lock_guard lock(m_core->state->mutex);
    auto it = m_core->state->ready.find(placement);
    return it != m_core->state->ready.end() && it->second;
}

void TestOfferwallService::ShowContent(std::string_view placement) {
    std::shared_ptr<TestState> s = m_core->state;
    {
        std::lock_guard lock(s->mutex);
        // Also refuses while another placement is on screen; the refused content stays ready. No
        // event reports a refusal.
        auto it = s->ready.find(placement);
        // Content that is not ready is not shown, as on the real service.
        if (it == s->ready.end() || !it->second || !s->shown.empty()) return;
        // Showing uses the content up, so the placement needs a new request before it can be shown
        // again. `shown` is set right here, so contentShown() is true before OnContentShow
        // arrives.
        it->second = false;
        s->shown = std::string(placement);
    }
    m_core->thread.Post([s, p = std::string(placement)] { s->Emit([&](IOfferwallEvents& l) { l.OnContentShow(p); }); },
                        s->settings.showDelay);
}

void TestOfferwallService::Dismiss() {
    std::shared_ptr<TestState> s = m_core->state;
    std::string placement;
    {
        std::lock_guard lock(s->mutex);
        // Reads and clears the placement in one locked step, so a second Dismiss finds it empty
        // and sends nothing.
        placement.swap(s->shown);
    }
    if (placement.empty()) return;
    m_core->thread.Post([s, placement] { s->Emit([&](IOfferwallEvents& l) { l.OnContentDismiss(placement); }); });
}

// Taking the amount and zeroing it under one lock pays each offer out once: CompleteOffer(50) and
// CompleteOffer(30) give a single event of 80, and the next call gives none.
void TestOfferwallService::GetCurrencyBalance() {
    std::shared_ptr<TestState> s = m_core->state;
    m_core->thread.Post([s] {
        int amount = 0;
        {
            std::lock_guard lock(s->mutex);
            amount = s->pending;
            s->pending = 0;
        }
        if (amount > 0) s->Emit([&](IOfferwallEvents& l) { l.OnCurrencyEarned(s->settings.currencyName, amount); });
    });
}

// Draws nothing; it records the call for noticesShown and lastNoticeAmount.
void TestOfferwallService::ShowEarnedCurrencyNotice(const std::string& /*currencyName*/, int amount) {
    {
        std::lock_guard lock(m_core->state->mutex);
        ++m_core->state->notices;
        m_core->state->lastNotice = amount;
    }
}

// Replaces the remaining count instead of adding to it, so 0 cancels planned failures.
void TestOfferwallService::FailNextConnects(int count) {
    std::lock_guard lock(m_core->state->mutex);
    m_core->state->failConnects = count;
}

void TestOfferwallService::FailNextRequests(int count) {
    std::lock_guard lock(m_core->state->mutex);
    m_core->state->failRequests = count;
}

// Sends no event by itself; the amount waits until GetCurrencyBalance is called.
void TestOfferwallService::CompleteOffer(int amount) {
    std::lock_guard lock(m_core->state->mutex);
    m_core->state->pending += amount;
}

// Reports currency unasked, past the pending sum, so a later GetCurrencyBalance does not pay it
// again.
void TestOfferwallService::PushCurrency(int amount) {
    std::shared_ptr<TestState> s = m_core->state;
    m_core->thread.Post([s, amount] { s->Emit([&](IOfferwallEvents& l) { l.OnCurrencyEarned(s->settings.currencyName, amount); }); });
}

int TestOfferwallService::connects() const {
    std::lock_guard lock(m_core->state->mutex);
    return m_core->state->connects;
}

int TestOfferwallService::noticesShown() const {
    std::lock_guard lock(m_core->state->mutex);
    return m_core->state->notices;
}

int TestOfferwallService::lastNoticeAmount() const {
    std::lock_guard lock(m_core->state->mutex);
    return m_core->state->lastNotice;
}

bool TestOfferwallService::debugEnabled() const {
    std::lock_guard lock(m_core->state->mutex);
    return m_core->state->debug;
}

// Follows the stored placement, not the events: true from an accepted ShowContent until Dismiss.
bool TestOfferwallService::contentShown() const {
    std::lock_guard lock(m_core->state->mutex);
    return !m_core->state->shown.empty();
}

}  // namespace orin::services
