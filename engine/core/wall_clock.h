#pragma once
// The world's reading of the calendar: seconds since 1970 in UTC, and the
// local date and time written on the same scale (so the local day is
// seconds / 86400). Everything in the game that asks for the date or the time
// of day asks here (the day of the once-a-day notices, the video cool-down),
// so a replay record can note each reading with its frame and a replay can
// answer it with the recorded value. A per-world service; main thread only.

#include <cstdint>
#include <functional>
#include <optional>

namespace orin {

class WallClock {
public:
    enum class Reading : std::uint8_t { Utc = 0, Local = 1 };

    // The current world's clock.
    static WallClock& Get();

    std::int64_t UtcNow() { return Read(Reading::Utc); }
    std::int64_t LocalNow() { return Read(Reading::Local); }
    std::int64_t Read(Reading kind);

    // The operating system's answer, unobserved.
    static std::int64_t SystemRead(Reading kind);

    // A replay's answers: a value, or nullopt for the system's.
    using Source = std::function<std::optional<std::int64_t>(Reading)>;
    // Sees every answer given (a replay record).
    using Observer = std::function<void(Reading, std::int64_t)>;
    void SetSource(Source source) { m_source = std::move(source); }
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    Source m_source;
    Observer m_observer;
};

}  // namespace orin
