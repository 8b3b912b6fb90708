#pragma once
// The progress store: the one place every other part of the game reads and
// writes what the player has reached (story position, characters, events,
// collectibles, chat log, scene state, tickets) and the forwards to the
// options. Static operations over the current world's state, so a fresh world
// starts clean; main thread only.
//
// Files live in the save folder of ProgressStorage: "AutoSavedGameData.bytes"
// and "CollectableItemData.bytes", each with three rotating backups (".bak1"
// newest), and the older "PlayerData.bytes" read once for migration.
// Character records, Id, TimeLineChatID and Route change only in memory
// between save points; events, collectibles and scene state reach the disk
// before their setter returns.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/localisation/languages.h"
#include "game/progress/character_data.h"
#include "game/progress/game_data_container.h"
#include "game/progress/progress_storage.h"
#include "game/progress/saved_chat_data.h"

namespace vela {

class DataManager {
public:
    DataManager() = delete;

    // The review request's state (stored as an int).
    enum class GameReview : int {
        None = 0,
        More = 1,
        Done = 9,
    };

    // What ApplyDownloadedSaveData did.
    enum class DownloadApplyResult : int {
        Applied = 0,
        DamagedPayload = 1,  // a payload is not a sound save file: nothing replaced
        WriteFailed = 2,     // the disk refused: the files are the old ones or the backups hold them
    };

    static constexpr std::string_view AUTO_SAVED_GAME_DATA = "AutoSavedGameData.bytes";
    static constexpr std::string_view COLLECTABLE_ITEM_DATA = "CollectableItemData.bytes";
    static constexpr std::string_view PLAYER_DATA = "PlayerData.bytes";
    static constexpr int BACKUP_COUNT = 3;
    // "AutoSavedGameData.bak1" for ("AutoSavedGameData.bytes", 1).
    static std::string BackupFileName(std::string_view file, int number);

    // --- Start-up, in this order (the boot sequence).
    // The serializer's defaults: the platform's save folder, the build's salt.
    static void InitDefaultSaveFileSetting();
    // The same with a given folder, salt or file system (tests, front ends).
    static void InitDefaultSaveFileSetting(const ProgressStorageSettings& settings);
    static void InitLanguageSetting();
    static void InitPlayerData();
    static void LoadGameDataFromAutoSavedGameData();

    // --- Story position.
    static int Id();
    // Also raises TimeLineChatID to the new value when it is larger.
    static void Id(int value);
    static int TimeLineChatID();
    // Puts back a position read before a jump that was taken back: the jump's
    // Id raised TimeLineChatID, which this lowers again.
    static void RestorePosition(int id, int timeLineChatId);
    static int Chapter();
    static int Route();
    static void Route(int value);

    // --- Saving.
    // Position, characters and picture in one write, then Backup().
    static void SaveGameDataToAutoSavedGameData();
    // SaveGameDataToAutoSavedGameData(), then the chat player's current log.
    static void TryToSaveUserGameData();
    // Where TryToSaveUserGameData takes the chat player's log from; nullptr
    // (or no source) means there is none to save.
    static void SetChatLogSource(std::function<const std::vector<SavedChatData>*()> source);
    static void SaveChatData(const std::vector<SavedChatData>& list);
    // An absent list writes nothing.
    static void SaveChatData(const std::vector<SavedChatData>* list);
    static void SaveChatDataWithEmptyData();
    // A restart from a checkpoint in one save point: the story position, the
    // characters (affinities reset, then `stats` set, then `lockCharacters`
    // locked again), the event log (emptied, then `events`), the music
    // history and the chat log (both emptied) reach the disk in one write
    // of the game file, so a crash leaves the old save or the new one. The
    // history entries to disable ride in that write and are carried over to
    // the collectibles file right after (again at the next start, when the
    // power went in between). Answers false, with the old state kept in
    // memory and on disk, when the write fails.
    struct Restart {
        int id = 0;
        std::vector<std::pair<int, int>> stats;  // (character, affinity), in order
        std::vector<int> events;
        std::vector<int> lockCharacters;
        std::vector<int> disableHistories;
    };
    static bool RestartFromCheckpoint(const Restart& restart);
    static void ResetSaveData();
    // The log to redraw on resume: without the trailing entries of the
    // current node, empty when it mixes chapters.
    static void LoadChatData(std::vector<SavedChatData>& list);
    static void Backup();
    static bool ReStoreByBackup();
    static void ValidationSaveData();
    static void ValidationOldVersionSaveData();
    // While held, save points and the chat log write nothing (reported):
    // the story data of the stored chapter could not be read, so what is in
    // memory is not the player's progress.
    static void HoldSaving(bool held);
    static bool SavingHeld();
    // False also while a cloud download waits for the game screen's rebuild
    // (see ApplyDownloadedSaveData).
    static bool enableSaveGameData();
    static void SetEnableSaveGameData(bool enable);
    static bool IsConvertCharacterInfoAddList();

    // --- Collectibles (index = record number in its table).
    static bool GetAchievementState(int index);
    static bool GetAchievementHintState(int index);
    static bool GetHistoryState(int index);
    static bool GetHistoryHintState(int index);
    static bool GetHistoryDisableState(int index);
    static bool GetRouteState(int index);
    // The first unlock raises AchievementUpdated and posts the notice.
    static void SetAchievementState(int index, bool state);
    static void SetAchievementHintState(int index, bool state);
    // The first unlock raises HistoryUpdated.
    static void SetHistoryState(int index, bool state);
    static void SetHistoryHintState(int index, bool state);
    static void SetHistoryDisableState(int index, bool state);
    static void SetRouteState(int index, bool state);
    static bool AchievementUpdated();
    static void AchievementUpdated(bool value);
    static bool HistoryUpdated();
    static void HistoryUpdated(bool value);
    static bool RouteUpdated();
    static void RouteUpdated(bool value);
    // The characters tab's mark: a note was revealed since the tab was last
    // shown (raised by SetCharacterInfoAddList, kept in the collectibles file).
    static bool CharacterInfoUpdated();
    static void CharacterInfoUpdated(bool value);

    // --- Events.
    static bool GetEventContains(int id);
    static void SetEventContains(int id);
    static void UnsetEventContains(int id);
    static void ResetEventLog();

    // --- Characters (index = character id; in memory until the next save point).
    static int GetCharacterStat(int index);
    // Unclamped, unlike AdjustCharacterStat.
    static void SetCharacterStat(int index, int value);
    // Clamped to 0..100; posts the change as asked for when the character is unlocked.
    static void AdjustCharacterStat(int id, int delta);
    static void ResetCharactersStat();
    static bool GetCharacterState(int index);
    static void SetCharacterState(int index, bool state);
    static void SetCharacterUnLock(int index);
    static bool GetCharacterLock(int index);
    static bool GetCharacterActivate(int index);
    static void SetCharacterLock(int index);
    static std::vector<int> GetCharacterInfoAddList();
    // A number not yet in the list is added and raises CharacterInfoUpdated.
    static void SetCharacterInfoAddList(int number);
    // The in-memory list, for the collections and the debug tools.
    static const std::vector<CharacterData>& CharacterList();

    // --- Scene state.
    static std::string BackGroundImg();
    static void BackGroundImg(std::string_view name);
    static std::string GetBackgroundMusicHistory();
    static void SetBackgroundMusicHistory(std::string_view fileName);

    // --- Options and play flags (kept by OptionSetting and OpitonSettingWithPlaying).
    static Languages LanguageSetting();
    static void LanguageSetting(Languages language);
    static float BackgroundMusicVolume();
    static void BackgroundMusicVolume(float volume);
    static float EffectSoundVolume();
    static void EffectSoundVolume(float volume);
    static float ChatAppearingSpeed();
    static void ChatAppearingSpeed(float speed);
    // Fast-forward also runs through lines not read before.
    static bool SkipUnreadLines();
    static void SkipUnreadLines(bool skip);
    static bool DidEndCreditDisplayed();
    static void DidEndCreditDisplayed(bool displayed);
    static int ClearCount();
    static void ClearCount(int count);
    static GameReview GetGameReviewCheck();
    static void SetGameReviewCheck(GameReview state);
    static bool GetNoticeForceCloseCheckDAY();
    static void SetNoticeForceCloseCheckDAY();
    // The language chosen from the device's; stored as LanguageSetting.
    static int GetSystemLanguageSetting();
    // The game language for a device language code ("ko_KR", "zh-Hans", "es").
    static Languages LanguageFromDeviceLanguage(std::string_view code);

    // --- Tickets.
    static int GetTicketAmount();
    // A negative total is stored as 0; committed at once.
    static void AdjustTicketAmount(int amount);
    static bool TicketManagingAgreementState();
    static void TicketManagingAgreementState(bool agreed);

    // --- Cloud save.
    // Why an upload is not made.
    enum class UploadRefusal : int {
        None = 0,
        Damaged = 1,     // a save file is not sound, or holds the other file's keys
        Unreadable = 2,  // the system refused to read a save file
        NotSaved = 3,    // there is no progress file (the save before the upload failed)
        ScratchCopy = 4, // the store is on a scratch copy (the test chapter): not the player's progress
    };
    struct UploadSaveData {
        GameDataContainer data;
        UploadRefusal refusal = UploadRefusal::None;
        std::string reason;  // for the log; names the file
    };
    // The two files as an upload takes them, each checked as read: the
    // progress file must be there, a missing collectibles file is absent.
    static UploadSaveData ReadUploadSaveData();
    // ReadUploadSaveData's payload without its checks.
    static GameDataContainer GenerateUploadSaveData();
    // What ApplyDownloadedSaveData would answer for `data` before it writes
    // anything: DamagedPayload unless the progress file is there and sound and
    // a collectibles file, when given, is sound, each holding its own file's
    // keys (so a payload with the two swapped is refused). `reason` names the
    // fault.
    static DownloadApplyResult CheckDownloadedSaveData(const GameDataContainer& data, std::string* reason = nullptr);
    // Checked as above; then the current files go into the backups and both
    // are replaced together. An empty collectibles array (its uploader had
    // no such file) puts an empty sound file in place of this device's, so
    // the pair is never one file from each device. chapterInitialData is
    // ignored. On success saving is held until OnGameScreenRebuilt: a save
    // from the screen still on show would write its old chat log over the
    // download. The caller then reloads.
    static DownloadApplyResult ApplyDownloadedSaveData(const GameDataContainer& data);
    // The game screen has restarted on the stored progress.
    static void OnGameScreenRebuilt();
};

}  // namespace vela
