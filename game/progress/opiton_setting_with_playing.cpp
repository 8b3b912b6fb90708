/*
 * Keeps a few play-related flags, read from the old save file until the conversion marker is set
 * and from the preference store after that. The setters write to the preference store in either
 * state, so Init can convert by passing a getter's result to its setter and then setting the
 * marker. The accessors for stored values call Sync first, which rereads the marker when the
 * storage generation has changed; the flags themselves are not cached.
 */
#include "game/progress/opiton_setting_with_playing.h"

#include <ctime>

#include "engine/core/wall_clock.h"
#include "engine/core/world.h"
#include "game/progress/progress_storage.h"

namespace vela {
namespace {

using orin::storage::FileState;

constexpr std::string_view kOldFile = DataManager::PLAYER_DATA;

// The old file exists but cannot be read: a few answers are fixed then.
bool OldFileFails(ProgressStorage& storage) {
    // Other states do not count as failing, so the getters then read on with their ordinary
    // defaults.
    const FileState state = storage.saves().Probe(kOldFile);
    return state == FileState::Damaged || state == FileState::Unreadable;
}

}  // namespace

OpitonSettingWithPlaying& OpitonSettingWithPlaying::Get() {
    return orin::World::Get().services().Get<OpitonSettingWithPlaying>();
}

void OpitonSettingWithPlaying::Sync() {
    ProgressStorage& storage = ProgressStorage::Get();
    if (storage.generation() == m_storageGeneration) return;
    m_storageGeneration = storage.generation();
    _ConvertOptionSettingData = storage.prefs().GetBool(ConvertOptionSettingWithPlayingDataKey, false);
}

bool OpitonSettingWithPlaying::converted() {
    Sync();
    return _ConvertOptionSettingData;
}

int OpitonSettingWithPlaying::Today() const {
    if (m_today) return m_today();
    // The world's clock, so a replay sees the day the recorded play saw.
    const std::time_t local = static_cast<std::time_t>(orin::WallClock::Get().LocalNow());
    // LocalNow is already shifted to local time, so gmtime_r, which adds no zone offset, yields
    // the local day. localtime_r would apply the offset a second time.
    std::tm day{};
    gmtime_r(&local, &day);
    return day.tm_mday;
}

void OpitonSettingWithPlaying::Init() {
    Sync();
    // These copies must come before the marker is set. With it set, the getters would look in the
    // preference store, find nothing there yet, and the defaults would be stored in place of the
    // old values. On later starts they only write back what is already there.
    DidEndCreditDisplayed(DidEndCreditDisplayed());
    ClearCount(ClearCount());
    SetGameReviewCheck(GetGameReviewCheck());
    ProgressStorage& storage = ProgressStorage::Get();
    if (!_ConvertOptionSettingData) {
        _ConvertOptionSettingData = true;
        storage.prefs().SetBool(ConvertOptionSettingWithPlayingDataKey, true);
    }
    storage.CommitPrefs();
}

bool OpitonSettingWithPlaying::DidEndCreditDisplayed() {
    Sync();
    ProgressStorage& storage = ProgressStorage::Get();
    if (_ConvertOptionSettingData) return storage.prefs().GetBool(EndCreditDisplayedFactorKey, false);
    return storage.saves().GetBool(kOldFile, EndCreditDisplayedFactorKey, false);
}

void OpitonSettingWithPlaying::DidEndCreditDisplayed(bool displayed) {
    Sync();
    ProgressStorage::Get().prefs().SetBool(EndCreditDisplayedFactorKey, displayed);
}

int OpitonSettingWithPlaying::ClearCount() {
    Sync();
    ProgressStorage& storage = ProgressStorage::Get();
    if (_ConvertOptionSettingData) return storage.prefs().GetInt(ClearCountDataKey, 0);
    return storage.saves().GetInt(kOldFile, ClearCountDataKey, 0);
}

void OpitonSettingWithPlaying::ClearCount(int count) {
    Sync();
    ProgressStorage::Get().prefs().SetInt(ClearCountDataKey, count);
}

DataManager::GameReview OpitonSettingWithPlaying::GetGameReviewCheck() {
    Sync();
    ProgressStorage& storage = ProgressStorage::Get();
    int stored = -1;
    if (_ConvertOptionSettingData) {
        stored = storage.prefs().GetInt(GameReviewCheckKey, -1);
    } else {
        // An old file nobody can read must not bring the request back.
        if (OldFileFails(storage)) return DataManager::GameReview::Done;
        stored = storage.saves().GetInt(kOldFile, GameReviewCheckKey, -1);
    }
    // -1 is the read's default for a missing key, so it becomes None instead of being cast.
    if (stored == -1) return DataManager::GameReview::None;
    return static_cast<DataManager::GameReview>(stored);
}

void OpitonSettingWithPlaying::SetGameReviewCheck(DataManager::GameReview state) {
    Sync();
    ProgressStorage::Get().prefs().SetInt(GameReviewCheckKey, static_cast<int>(state));
}

bool OpitonSettingWithPlaying::GetNoticeForceCloseCheckDAY() {
    Sync();
    ProgressStorage& storage = ProgressStorage::Get();
    int day = -1;
    if (_ConvertOptionSettingData) {
        day = storage.prefs().GetInt(NoticeForceCloseCheckDAYKey, -1);
    } else {
        // The day of the last closing is unknown here, so the notice counts as closed and nothing
        // is written.
        if (OldFileFails(storage)) return true;
        day = storage.saves().GetInt(kOldFile, NoticeForceCloseCheckDAYKey, -1);
    }
    const int today = Today();
    if (day == today) return true;
    if (day == -1) {
        // Once converted, a second check on the same day finds a different number and answers
        // false. On the 15th this stores 14; on the 1st it stores 0, which is no day of the month
        // but still differs from the -1 that means nothing stored.
        storage.prefs().SetInt(NoticeForceCloseCheckDAYKey, today - 1);
        return true;
    }
    return false;
}

// Once converted, the check compares this day with today and answers true for the rest of the day.
void OpitonSettingWithPlaying::SetNoticeForceCloseCheckDAY() {
    Sync();
    ProgressStorage::Get().prefs().SetInt(NoticeForceCloseCheckDAYKey, Today());
}

}  // namespace vela
