#pragma once
// The growing pause between two rewarded videos. The first video of a local
// day is followed by 30 s, each further one that day by 10 s more, up to
// 300 s; the count starts again on the next day. Held by the core system;
// the store window asks it for the time left and tells it of every video
// that paid its reward. Main thread only.
//
// Its three values live in the tamper-resistant preference store. The core
// system is made before that store is opened, so the values are read only
// once the store is open, never from a store opened early with its defaults
// (and never written into one); a store opened again on other files is read
// again.
//
// Time stamps are the seconds from 1970-01-01 00:00:00 to the local wall
// clock (local time taken as if it were UTC), as the stored values have
// always meant. The time left is capped at the longest pause: a clock or
// time zone moved backwards would otherwise lock the video button for hours.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vela {

class RewardADCoolTime {
public:
    static constexpr int DefaultCoolSecTime = 30;
    static constexpr int AddCoolSecTime = 10;
    static constexpr int MaxCoolSecTime = 300;

    static constexpr std::string_view WatchingCountKey = "WatchingCountKey";
    static constexpr std::string_view RecordUnixTimestampKey = "RecordUnixTimestamp";
    static constexpr std::string_view ExpireCoolTimeUnixTimestampKey = "ExpireCoolTimeUnixTimestamp";

    // Local wall-clock seconds since the epoch.
    using LocalClock = std::function<std::int64_t()>;

    // The current world's cool time (the core system holds it).
    static RewardADCoolTime& Get();

    // Reads the values (when the preference store is open; otherwise at the
    // first use after it has been opened); a missing record stamp becomes now.
    void Init();
    // After a video that earned its reward: the next pause, and the day's count.
    void UpdateCoolTime();
    // Time left of the pause: zero without one, negative once it has passed,
    // never above MaxCoolSecTime.
    std::chrono::seconds GetRemainCoolTime();

    // The pause that follows the next video (the count before it).
    int NextCoolSecTime();

    int watchingCount();
    std::int64_t recordUnixTimestamp();
    std::int64_t expireCoolTimeUnixTimestamp();

    // Tests set the clock; the default is the device's local wall clock.
    void SetClock(LocalClock clock) { m_clock = std::move(clock); }
    std::int64_t Now() const;
    static std::int64_t LocalNow();
    // Local calendar day of a stamp.
    static std::int64_t DayOf(std::int64_t stamp);

private:
    // True when the values are those of the open store.
    bool EnsureLoaded();
    void Store();

    LocalClock m_clock;
    bool m_loaded = false;
    std::uint64_t m_generation = 0;
    std::int64_t _recordUnixTimestamp = 0;
    int _watchingCount = 0;
    std::int64_t _expireCoolTimeUnixTimestamp = 0;
};

}  // namespace vela
