#pragma once
// The game's side of the offerwall service: connects with the game's key,
// shows the placement's content when the store asks for it and it is ready,
// and grants the currency the service reports as tickets. Owned by the
// plugin manager.
//
// Every event of the service arrives on its own thread and is handed to the
// main thread here; the store's listener hears at most one outcome per
// request and is forgotten after it (a listener that is gone hears nothing).
// Currency is granted whenever it is reported, also with the store closed;
// a grant of 0 or less is ignored, and the balance never passes the int
// maximum.

#include <functional>
#include <memory>
#include <string>

#include "engine/resources/interface_ref.h"
#include "engine/services/offerwall_service.h"
#include "game/store/rewarded_ad_callback.h"

namespace vela {

class OfferwallAdapter {
public:
    static constexpr std::string_view PLACEMENT_NAME = "Offerwall_Farwick_Free_AOS";

    OfferwallAdapter(std::unique_ptr<orin::services::IOfferwallService> service, std::string appKey);
    ~OfferwallAdapter();
    OfferwallAdapter(const OfferwallAdapter&) = delete;
    OfferwallAdapter& operator=(const OfferwallAdapter&) = delete;

    void Initialize();
    void ShowOfferwall(orin::InterfaceRef<IOfferwallListener> listener);
    void CancelShowOfferwall() { _showOfferwallOnReady = false; }

    // Runs after a grant (main thread): the ticket counter's update.
    std::function<void()> onTicketsGranted;

    bool showOfferwallOnReady() const { return _showOfferwallOnReady; }
    bool HasListener() const { return static_cast<bool>(m_listener.component()); }
    orin::services::IOfferwallService* service() const { return m_service.get(); }

    struct Events;

private:
    void Connect();
    IOfferwallListener* TakeListener();
    // Main thread.
    void HandleRequestSuccess(const std::string& placement);
    void HandleRequestFailure(const std::string& placement, const std::string& error);
    void HandleContentReady(const std::string& placement);
    void HandleContentDismiss(const std::string& placement);
    void HandleCurrencyEarned(const std::string& currency, int amount);

    std::unique_ptr<orin::services::IOfferwallService> m_service;
    std::string m_appKey;
    orin::InterfaceRef<IOfferwallListener> m_listener;
    bool _showOfferwallOnReady = false;
    bool m_subscribed = false;
    std::shared_ptr<OfferwallAdapter*> m_self;
};

}  // namespace vela
