#pragma once
// What the game asks of an analytics service: check that its parts are
// there, take its application object, and record one property (the
// platform's name). The check answers on the service's own thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orin::services {

class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    // "local", "none", ...
    virtual std::string_view Name() const = 0;
    // True once the application object has been taken. Any thread.
    virtual bool HasApp() const = 0;
    // `done(available)` runs on the service's thread.
    virtual void CheckDependencies(std::function<void(bool available)> done) = 0;
    // Takes the default application object (only when the parts are there).
    virtual void TakeDefaultApp() = 0;
    // Records a property of this player's runs; nothing without an
    // application object. Any thread.
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    // What was recorded (the local provider keeps it in memory).
    virtual std::map<std::string, std::string> Recorded() const = 0;
};

}  // namespace orin::services
