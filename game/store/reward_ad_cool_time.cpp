/*
 * Works out how long the next rewarded video has to wait from three stored values: the day's
 * count, the stamp of the day it belongs to, and the end of the running pause. Readers go through
 * EnsureLoaded(), which fetches the values again when the store has been reopened;
 * UpdateCoolTime() changes them and Store() writes them back.
 */
#include "game/store/reward_ad_cool_time.h"

#include <algorithm>
#include <limits>

#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "game/progress/progress_storage.h"

namespace vela {

namespace {

constexpr std::int64_t kDay = 86400;

}  // namespace

RewardADCoolTime& RewardADCoolTime::Get() { return orin::World::Get().services().Get<RewardADCoolTime>(); }

std::int64_t RewardADCoolTime::LocalNow() {
    // Read through the world's clock when one runs, so a replay sees the
    // recorded time.
    if (orin::World::Current()) return orin::WallClock::Get().LocalNow();
    return orin::WallClock::SystemRead(orin::WallClock::Reading::Local);
}

std::int64_t RewardADCoolTime::Now() const { return m_clock ? m_clock() : LocalNow(); }

// Plain division rounds toward zero and would put stamp -1 on day 0. Here -1 gives -((1 + 86399) /
// 86400) = -1, and -86400 is still day -1.
std::int64_t RewardADCoolTime::DayOf(std::int64_t stamp) {
    // Floor division: stamps before 1970 stay on their own day.
    return stamp >= 0 ? stamp / kDay : -((-stamp + kDay - 1) / kDay);
}

void RewardADCoolTime::Init() {
    // Clearing the flag forces a fresh read even when the store's generation has not changed.
    m_loaded = false;
    EnsureLoaded();
}

bool RewardADCoolTime::EnsureLoaded() {
    ProgressStorage* storage = ProgressStorage::Find();
    if (!storage) return false;
    if (m_loaded && m_generation == storage->generation()) return true;
    orin::storage::SecurePrefs& prefs = storage->prefs();
    _watchingCount = prefs.GetInt(WatchingCountKey, 0);
    _recordUnixTimestamp = prefs.GetLong(RecordUnixTimestampKey, 0);
    _expireCoolTimeUnixTimestamp = prefs.GetLong(ExpireCoolTimeUnixTimestampKey, 0);
    m_generation = storage->generation();
    m_loaded = true;
    // Zero stands for a record that was never written. Stamping it now gives the count a day to
    // belong to.
    if (_recordUnixTimestamp == 0) {
        _recordUnixTimestamp = Now();
        prefs.SetLong(RecordUnixTimestampKey, _recordUnixTimestamp);
        storage->CommitPrefs();
    }
    return true;
}

void RewardADCoolTime::Store() {
    ProgressStorage* storage = ProgressStorage::Find();
    if (!storage) return;
    orin::storage::SecurePrefs& prefs = storage->prefs();
    prefs.SetInt(WatchingCountKey, _watchingCount);
    prefs.SetLong(RecordUnixTimestampKey, _recordUnixTimestamp);
    prefs.SetLong(ExpireCoolTimeUnixTimestampKey, _expireCoolTimeUnixTimestamp);
    storage->CommitPrefs();
}

int RewardADCoolTime::NextCoolSecTime() {
    EnsureLoaded();
    // The count belongs to the record's day, so on another day it is ignored here but not reset;
    // UpdateCoolTime() does that.
    if (DayOf(_recordUnixTimestamp) != DayOf(Now())) return DefaultCoolSecTime;
    // Widened to 64 bits before multiplying, as the count may grow up to the limit of int. A count
    // of 3 gives 3 * 10 + 30 = 60 s; from 27 on the result stays at 300.
    const std::int64_t length =
        static_cast<std::int64_t>(std::max(_watchingCount, 0)) * AddCoolSecTime + DefaultCoolSecTime;
    return static_cast<int>(std::min<std::int64_t>(length, MaxCoolSecTime));
}

void RewardADCoolTime::UpdateCoolTime() {
    const bool open = EnsureLoaded();
    const std::int64_t now = Now();
    // Must come before the count goes up: the first video of a day sees count 0 and sets 30 s, the
    // second sees 1 and sets 40 s.
    _expireCoolTimeUnixTimestamp = now + NextCoolSecTime();
    if (_watchingCount < std::numeric_limits<int>::max()) ++_watchingCount;
    if (DayOf(_recordUnixTimestamp) != DayOf(now)) {
        // The video just watched is the first of the new day, hence 1 and not 0.
        _watchingCount = 1;
        _recordUnixTimestamp = now;
    }
    // Without an open store the pause still holds for this run.
    if (open) Store();
}

std::chrono::seconds RewardADCoolTime::GetRemainCoolTime() {
    EnsureLoaded();
    if (_expireCoolTimeUnixTimestamp == 0) return std::chrono::seconds(0);
    const std::int64_t remain = _expireCoolTimeUnixTimestamp - Now();
    return std::chrono::seconds(std::min<std::int64_t>(remain, MaxCoolSecTime));
}

int RewardADCoolTime::watchingCount() {
    EnsureLoaded();
    return _watchingCount;
}

std::int64_t RewardADCoolTime::recordUnixTimestamp() {
    EnsureLoaded();
    return _recordUnixTimestamp;
}

std::int64_t RewardADCoolTime::expireCoolTimeUnixTimestamp() {
    EnsureLoaded();
    return _expireCoolTimeUnixTimestamp;
}

}  // namespace vela
