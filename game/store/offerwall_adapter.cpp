/*
 * Connects to the offerwall service, shows one placement's content on request and turns reported
 * currency into tickets. ShowOfferwall stores the listener and sets _showOfferwallOnReady;
 * HandleRequestSuccess or HandleContentReady, whichever first finds the content ready, clears the
 * flag and shows it. Failure and dismissal reach the listener through TakeListener. Events passes
 * the service's reports to the main thread, and m_subscribed keeps Initialize and ShowOfferwall
 * from registering it twice.
 */
#include "game/store/offerwall_adapter.h"

#include "game/progress/data_manager.h"
#include "game/util/util.h"

namespace vela {

struct OfferwallAdapter::Events final : orin::services::IOfferwallEvents {
    explicit Events(std::weak_ptr<OfferwallAdapter*> o) : owner(std::move(o)) {}

    template <class F>
    void Post(F f) {
        std::weak_ptr<OfferwallAdapter*> weak = owner;
        util::Util::RunMainTreadTask([weak, f] {
            // The adapter may be destroyed between the event and this task, so it is looked up
            // only now.
            if (std::shared_ptr<OfferwallAdapter*> o = weak.lock(); o && *o) f(**o);
        });
    }

    // A failed connection changes nothing: the next request reports it and
    // connects again.
    void OnConnectSuccess() override {}
    void OnConnectFailure(const std::string&) override {}
    void OnCurrencyEarned(const std::string& currency, int amount) override {
        // The currency name is captured by value, since the reference need not outlive this call
        // while the task runs later.
        Post([currency, amount](OfferwallAdapter& a) { a.HandleCurrencyEarned(currency, amount); });
    }
    void OnRequestSuccess(const std::string& placement) override {
        Post([placement](OfferwallAdapter& a) { a.HandleRequestSuccess(placement); });
    }
    void OnRequestFailure(const std::string& placement, const std::string& error) override {
        Post([placement, error](OfferwallAdapter& a) { a.HandleRequestFailure(placement, error); });
    }
    void OnContentReady(const std::string& placement) override {
        Post([placement](OfferwallAdapter& a) { a.HandleContentReady(placement); });
    }
    void OnContentShow(const std::string&) override {}
    void OnContentDismiss(const std::string& placement) override {
        Post([placement](OfferwallAdapter& a) { a.HandleContentDismiss(placement); });
    }

    const std::weak_ptr<OfferwallAdapter*> owner;
};

OfferwallAdapter::OfferwallAdapter(std::unique_ptr<orin::services::IOfferwallService> service, std::string appKey)
    : m_service(std::move(service)), m_appKey(std::move(appKey)), m_self(std::make_shared<OfferwallAdapter*>(this)) {}

// Clears the pointer first, so queued tasks find null, then detaches the listener while the
// service still exists.
OfferwallAdapter::~OfferwallAdapter() {
    *m_self = nullptr;
    if (m_service) m_service->SetListener(nullptr);
}

void OfferwallAdapter::Initialize() {
    if (!m_service || m_service->IsConnected()) return;
    if (!m_subscribed) {
        m_service->SetListener(std::make_shared<Events>(m_self));
        m_subscribed = true;
    }
    Connect();
}

void OfferwallAdapter::Connect() {
    m_service->SetDebugEnabled(false);
    m_service->Connect(m_appKey);
}

// Resets the stored listener before it is called, so a listener that asks for the offerwall again
// from its callback stays registered.
IOfferwallListener* OfferwallAdapter::TakeListener() {
    IOfferwallListener* listener = m_listener.Get();
    m_listener.Reset();
    return listener;
}

void OfferwallAdapter::ShowOfferwall(orin::InterfaceRef<IOfferwallListener> listener) {
    m_listener = listener;
    if (m_service && m_service->IsConnected()) {
        // Set before the request goes out, so its answer cannot find the flag still unset.
        _showOfferwallOnReady = true;
        m_service->RequestContent(PLACEMENT_NAME);
        return;
    }
    // Without a connection the listener is told at once and forgotten. The connection started
    // below serves a later request, as a successful connect shows nothing by itself.
    if (IOfferwallListener* l = TakeListener()) l->OnOfferwallConnectFailed();
    if (!m_service) return;
    if (!m_subscribed) {
        m_service->SetListener(std::make_shared<Events>(m_self));
        m_subscribed = true;
    }
    Connect();
}

void OfferwallAdapter::HandleRequestSuccess(const std::string& placement) {
    if (placement != PLACEMENT_NAME) return;
    // If the request succeeds before the content is ready, the flag stays set and
    // HandleContentReady shows the content later. If it is ready now, clearing the flag keeps a
    // following ready event from showing it a second time.
    if (_showOfferwallOnReady && m_service->IsContentReady(placement)) {
        _showOfferwallOnReady = false;
        m_service->ShowContent(placement);
    }
}

void OfferwallAdapter::HandleRequestFailure(const std::string& placement, const std::string& error) {
    if (placement != PLACEMENT_NAME) return;
    // Cleared so that a ready event arriving after the failure does not open the offerwall.
    _showOfferwallOnReady = false;
    if (IOfferwallListener* l = TakeListener()) l->OnOfferwallRequestFailed(error);
}

void OfferwallAdapter::HandleContentReady(const std::string& placement) {
    if (placement != PLACEMENT_NAME) return;
    if (_showOfferwallOnReady) {
        _showOfferwallOnReady = false;
        m_service->ShowContent(placement);
    }
}

void OfferwallAdapter::HandleContentDismiss(const std::string& placement) {
    if (placement != PLACEMENT_NAME) return;
    if (IOfferwallListener* l = TakeListener()) l->OnOfferwallDismiss();
    m_service->GetCurrencyBalance();
}

void OfferwallAdapter::HandleCurrencyEarned(const std::string& currency, int amount) {
    if (amount <= 0) return;
    // A report of 50 passes 50 on here, with no check of the placement or of a waiting listener.
    // The hook comes last, so it runs after the tickets have been adjusted, and it may be left
    // empty.
    DataManager::AdjustTicketAmount(amount);
    m_service->ShowEarnedCurrencyNotice(currency, amount);
    if (onTicketsGranted) onTicketsGranted();
}

}  // namespace vela
