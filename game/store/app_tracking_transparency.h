#pragma once
// The app-tracking authorisation of the phone platforms, as the game sees
// it outside iOS: there is nothing to ask, tracking counts as authorised and
// the request is skipped, so the boot's authorisation step does nothing.

namespace vela {

class AppTrackingTransparency {
public:
    enum class AuthorizationStatus : int {
        skip = -1,
        notDetermined = 0,
        restricted = 1,
        denied = 2,
        authorized = 3,
    };

    AppTrackingTransparency() = delete;

    static AuthorizationStatus status() { return AuthorizationStatus::skip; }
    static bool Authorized() { return true; }
    static bool Skip() { return true; }
    static bool EnableRequest() { return false; }
    static bool EnableShowMessage() { return false; }
    static void RequestAppTrackingAuthorization() {}
    static void SetAdvertiserTrackingEnabled(bool) {}
};

}  // namespace vela
