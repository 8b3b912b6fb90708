#pragma once
// What the game asks of an offerwall service (a wall of offers that pay
// tickets): connect with the game's key, request a placement's content,
// show it, and ask for the currency earned in it. As on a phone, every
// event arrives on the service's own thread (ServiceThread); the listener
// hands anything that touches the game to the main thread. The game's
// offerwall adapter does.
//
// A provider never reports what did not happen: currency is earned only for
// an offer that was completed, a connection only when one was made.
//
// Calls into the service come from the main thread; IsConnected and
// IsContentReady may be asked from any thread.

#include <memory>
#include <string>
#include <string_view>

namespace orin::services {

class IOfferwallEvents {
public:
    virtual ~IOfferwallEvents() = default;
    virtual void OnConnectSuccess() = 0;
    virtual void OnConnectFailure(const std::string& error) = 0;
    // Currency earned since the last report, for any placement.
    virtual void OnCurrencyEarned(const std::string& currencyName, int amount) = 0;
    virtual void OnRequestSuccess(const std::string& placement) = 0;
    virtual void OnRequestFailure(const std::string& placement, const std::string& error) = 0;
    virtual void OnContentReady(const std::string& placement) = 0;
    virtual void OnContentShow(const std::string& placement) = 0;
    virtual void OnContentDismiss(const std::string& placement) = 0;
};

class IOfferwallService {
public:
    virtual ~IOfferwallService() = default;
    // "none", "test", ...
    virtual std::string_view Name() const = 0;
    // Where every event goes; set before Connect.
    virtual void SetListener(std::shared_ptr<IOfferwallEvents> listener) = 0;
    virtual void SetDebugEnabled(bool enabled) = 0;
    virtual bool IsConnected() const = 0;
    // Answers connect success or failure.
    virtual void Connect(std::string_view appKey) = 0;
    // Creates the placement and requests its content: request success (and
    // content ready once it has loaded) or request failure.
    virtual void RequestContent(std::string_view placement) = 0;
    virtual bool IsContentReady(std::string_view placement) const = 0;
    // Content shown, later content dismissed when the player leaves it.
    virtual void ShowContent(std::string_view placement) = 0;
    // Reports the currency earned since the last report (nothing when none).
    virtual void GetCurrencyBalance() = 0;
    // The service's own notice of earned currency, drawn by the service.
    virtual void ShowEarnedCurrencyNotice(const std::string& currencyName, int amount) = 0;
};

}  // namespace orin::services
