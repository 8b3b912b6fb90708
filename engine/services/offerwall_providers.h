#pragma once
// The desktop's offerwall services.
//
// "none": no offerwall is set up. Connecting always fails (on the service's
// thread, like any answer), so the game shows its service-error text; no
// content is ever ready and no currency is ever earned.
//
// "test": an offerwall that behaves like the real one for the game's tests
// and for trying the store by hand. It connects, requests, readies, shows and
// dismisses its content and reports currency from a thread of its own, each
// after its own delay, and can be told to fail the next connects or
// requests. Currency is earned only for an offer that was completed
// (CompleteOffer stands in for the player); until the game asks for the
// balance the earned currency waits, as on the real service.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/offerwall_service.h"

namespace orin::services {

class NoneOfferwallService final : public IOfferwallService {
public:
    NoneOfferwallService();
    ~NoneOfferwallService() override;

    std::string_view Name() const override { return "none"; }
    void SetListener(std::shared_ptr<IOfferwallEvents> listener) override;
    void SetDebugEnabled(bool) override {}
    bool IsConnected() const override { return false; }
    void Connect(std::string_view appKey) override;
    void RequestContent(std::string_view placement) override;
    bool IsContentReady(std::string_view) const override { return false; }
    void ShowContent(std::string_view placement) override;
    void GetCurrencyBalance() override {}
    void ShowEarnedCurrencyNotice(const std::string&, int) override {}

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

struct TestOfferwallSettings {
    std::chrono::milliseconds connectDelay{0};
    std::chrono::milliseconds requestDelay{0};
    // From the request's success to its content being ready.
    std::chrono::milliseconds readyDelay{0};
    std::chrono::milliseconds showDelay{0};
    // The currency's name in the reports.
    std::string currencyName = "Tickets";
};

class TestOfferwallService final : public IOfferwallService {
public:
    explicit TestOfferwallService(TestOfferwallSettings settings = {});
    ~TestOfferwallService() override;

    std::string_view Name() const override { return "test"; }
    void SetListener(std::shared_ptr<IOfferwallEvents> listener) override;
    void SetDebugEnabled(bool enabled) override;
    bool IsConnected() const override;
    void Connect(std::string_view appKey) override;
    void RequestContent(std::string_view placement) override;
    bool IsContentReady(std::string_view placement) const override;
    void ShowContent(std::string_view placement) override;
    void GetCurrencyBalance() override;
    void ShowEarnedCurrencyNotice(const std::string& currencyName, int amount) override;

    // --- What a test steers (any thread).
    // The next `count` connects (requests) fail.
    void FailNextConnects(int count);
    void FailNextRequests(int count);
    // The player completes an offer worth `amount` (currency waits for the
    // balance request).
    void CompleteOffer(int amount);
    // The service reports `amount` earned now, without a balance request (as
    // a real one may at any time).
    void PushCurrency(int amount);
    // The player leaves the shown content.
    void Dismiss();

    // --- What a test reads.
    int connects() const;
    int noticesShown() const;
    int lastNoticeAmount() const;
    bool debugEnabled() const;
    bool contentShown() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace orin::services
