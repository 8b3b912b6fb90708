#pragma once
// Play-related flags kept in the tamper-resistant preference store: ending
// credits shown, endings reached, the review request's state and the day the
// cross-promotion notice was last closed. One per world (held for the core
// system); an earlier layout kept them in "PlayerData.bytes", which Init
// copies over once. Nothing is read before the first call. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "game/progress/data_manager.h"

namespace vela {

class OpitonSettingWithPlaying {
public:
    static constexpr std::string_view ConvertOptionSettingWithPlayingDataKey =
        "ConvertOptionSettingWithPlayingDataKey";
    static constexpr std::string_view EndCreditDisplayedFactorKey = "EndCreditDisplayedFactor";
    static constexpr std::string_view ClearCountDataKey = "ClearCount";
    static constexpr std::string_view GameReviewCheckKey = "GameReviewCheck";
    static constexpr std::string_view NoticeForceCloseCheckDAYKey = "NoticeForceCloseCheckDAY";

    // The current world's flags.
    static OpitonSettingWithPlaying& Get();

    // Copies the credit flag, the clear count and the review state once.
    void Init();

    bool DidEndCreditDisplayed();
    void DidEndCreditDisplayed(bool displayed);
    int ClearCount();
    void ClearCount(int count);
    DataManager::GameReview GetGameReviewCheck();
    void SetGameReviewCheck(DataManager::GameReview state);
    // True while the notice stays closed today. The first check ever stores
    // yesterday and answers true, so the notice first shows on the next entry.
    bool GetNoticeForceCloseCheckDAY();
    void SetNoticeForceCloseCheckDAY();

    // Today's day of the month (1..31); the device's local date unless
    // replaced (tests).
    void SetTodaySource(std::function<int()> source) { m_today = std::move(source); }
    int Today() const;

    bool converted();

private:
    // Reads the conversion flag from the storage it was not read from yet.
    void Sync();

    bool _ConvertOptionSettingData = false;
    std::uint64_t m_storageGeneration = 0;
    std::function<int()> m_today;
};

}  // namespace vela
