// DataManager, in sections:
//   [state]        the per-world in-memory state and helpers
//   [start-up]     storage settings, language, validation and migration, load
//   [position]     Id, TimeLineChatID, Route
//   [saving]       save points, chat log, backups and restores
//   [collectibles] achievements, history, routes and their notifier flags
//   [events]
//   [characters]
//   [scene]        background picture and music
//   [options]      forwards to OptionSetting and OpitonSettingWithPlaying
//   [tickets]
//   [cloud]        upload and download of the raw files

#include "game/progress/data_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/core/game_setting.h"
#include "game/core/setting.h"
#include "game/localisation/language_manager.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/option_setting.h"
#include "game/progress/progress_alerts.h"
#include "game/progress/progress_notices.h"
#include "game/progress/read_memory.h"
#include "game/util/format.h"

namespace vela {

// ---------------------------------------------------------------- [state]
namespace {

using orin::storage::FileState;
using orin::storage::SaveDocument;
using orin::storage::SaveFile;
using orin::storage::Status;
using util::Format;

constexpr std::string_view kMain = DataManager::AUTO_SAVED_GAME_DATA;
constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;

constexpr std::string_view kChatIdKey = "ChatID";
constexpr std::string_view kTimeLineChatIdKey = "TimeLineChatID";
constexpr std::string_view kRouteIdKey = "RouteId";
constexpr std::string_view kCharactersDataKey = "CharactersData";
constexpr std::string_view kBackGroundImgKey = "BackGroundImg";
constexpr std::string_view kChatDataListKey = "ChatDataList";
constexpr std::string_view kEventsPrefix = "EventsData_";
constexpr std::string_view kBackgroundMusicHistoryKey = "BackgroundMusicHistory";
constexpr std::string_view kCharacterInfoAddListKey = "CharacterInfoAddList";
constexpr std::string_view kAchievementUpdatedKey = "AchievementDataUpdated";
constexpr std::string_view kHistoryUpdatedKey = "HistoryDataUpdated";
constexpr std::string_view kRouteUpdatedKey = "RouteDataUpdate";
constexpr std::string_view kCharacterInfoUpdatedKey = "CharacterInfoDataUpdated";
constexpr std::string_view kMissingBackGroundImg = "default";

constexpr std::string_view kUserTicketAmountKey = "UserTicketAmount";
constexpr std::string_view kTicketAgreementKey = "PlayerTicketManagingAgreementState";

// Where a damaged save file with no sound backup is kept for a look by hand
// (the last one only), so recovery never destroys the only copy of anything.
constexpr std::string_view kDamagedSuffix = ".damaged";
// Where a downloaded file waits while it is checked.
constexpr std::string_view kDownloadSuffix = ".download";
// A file a download is about to replace, kept until the whole download is in place.
constexpr std::string_view kBeforeDownloadSuffix = ".before-download";
// Where a file a download may have added goes when the download is taken back.
constexpr std::string_view kTakenBackSuffix = ".taken-back";
// Lists the files a download is putting in place ("<file> replaced|added"
// a line); present only while it does.
constexpr std::string_view kDownloadNote = "CloudDownload.pending";

struct DataManagerState {
    int id = 0;
    int timeLineChatId = 0;
    int route = 0;
    std::vector<CharacterData> characters;
    std::string backGroundImg{Define::DEFAULT_BG_IMG};
    bool isConvertCharacterInfoAddList = false;
    bool enableSaveGameData = true;
    bool downloadAwaitsRebuild = false;
    bool savingHeld = false;
    std::function<const std::vector<SavedChatData>*()> chatLogSource;
};

DataManagerState& State() { return orin::World::Get().services().Get<DataManagerState>(); }
SaveFile& Saves() { return ProgressStorage::Get().saves(); }
orin::storage::SecurePrefs& Prefs() { return ProgressStorage::Get().prefs(); }

std::string Quote(std::string_view s) {
    std::string q = "'";
    q += s;
    q += '\'';
    return q;
}

std::string StemOf(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::string EventKey(int id) { return std::string(kEventsPrefix) + std::to_string(id); }
std::string StateKey(std::string_view kind, int index) {
    return std::string(kind) + "_" + std::to_string(index) + "_State";
}

bool AllUnlocked() { return GameSetting::Instance().ROUTE_ALL_UNLOCK; }

// Ensure the list: one record per character of the table. A stored list
// shorter than the table (characters added by a content update) is filled up
// so the new characters can be met; nothing stored is dropped.
void EnsureList() {
    auto& characters = State().characters;
    const std::size_t count = Table::Get().Character.Count();
    if (characters.size() < count) characters.resize(count);
}

CharacterData* CharacterAt(int index) {
    auto& characters = State().characters;
    if (index < 0 || static_cast<std::size_t>(index) >= characters.size()) return nullptr;
    return &characters[static_cast<std::size_t>(index)];
}

// Which file a key belongs in. A file can be sound as a file and still be
// the other one (the two swapped, or one copied over the other): it holds
// keys of the other file's table and none of its own.
bool IsMainKey(std::string_view key) {
    static constexpr std::string_view kKeys[] = {kChatIdKey,         kTimeLineChatIdKey,         kRouteIdKey,
                                                 kCharactersDataKey, kBackGroundImgKey,          kChatDataListKey,
                                                 kBackgroundMusicHistoryKey, kCharacterInfoAddListKey};
    return key.starts_with(kEventsPrefix) || std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

bool IsCollectKey(std::string_view key) {
    for (std::string_view k : {kAchievementUpdatedKey, kHistoryUpdatedKey, kRouteUpdatedKey, kCharacterInfoUpdatedKey}) {
        if (key == k) return true;
    }
    if (ReadMemory::IsReadMemoryKey(key)) return true;
    // "<kind>_<number>_State"
    static constexpr std::string_view kKinds[] = {"Achievement", "AchievementHint", "History",
                                                  "HistoryHint", "HistoryDisable",  "Route"};
    constexpr std::string_view kTail = "_State";
    if (!key.ends_with(kTail)) return false;
    const std::string_view head = key.substr(0, key.size() - kTail.size());
    const std::size_t underscore = head.rfind('_');
    if (underscore == std::string_view::npos || underscore + 1 == head.size()) return false;
    const std::string_view number = head.substr(underscore + 1);
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::find(std::begin(kKinds), std::end(kKinds), head.substr(0, underscore)) != std::end(kKinds);
}

// The state of a save file or of one of its backups (named by `name`) as the
// game sees it: Damaged also for a file of the other table. `file` says
// which of the two save files it stands for.
FileState Health(SaveFile& saves, std::string_view file, std::string_view name) {
    const FileState state = saves.Probe(name);
    if (state != FileState::Sound) return state;
    const bool main = file == kMain;
    bool own = false, others = false;
    for (const std::string& key : saves.Keys(name)) {
        own = own || (main ? IsMainKey(key) : IsCollectKey(key));
        others = others || (main ? IsCollectKey(key) : IsMainKey(key));
    }
    if (others && !own) {
        orin::ReportError("save file " + Quote(name) + " holds the keys of the other save file; it is damaged");
        return FileState::Damaged;
    }
    return FileState::Sound;
}

FileState Health(SaveFile& saves, std::string_view file) { return Health(saves, file, file); }

void Rotate(SaveFile& saves, std::string_view file) {
    if (!saves.FileExists(file)) return;
    if (Health(saves, file) != FileState::Sound) {
        // Copying it would push a sound backup out for a file nobody can read.
        orin::ReportError("save file " + Quote(file) + " is not sound; its backups are kept as they are");
        return;
    }
    const std::string bak1 = DataManager::BackupFileName(file, 1);
    const std::string bak2 = DataManager::BackupFileName(file, 2);
    const std::string bak3 = DataManager::BackupFileName(file, 3);
    if (saves.Probe(bak1) == FileState::Sound && saves.ReadBytes(bak1) == saves.ReadBytes(file)) {
        // The newest backup holds this state already: another copy of it
        // would only push an older, different state out of the rotation.
        return;
    }
    Status s = saves.DeleteFile(bak3);
    if (s.ok() && saves.FileExists(bak2)) s = saves.RenameFile(bak2, bak3);
    if (s.ok() && saves.FileExists(bak1)) s = saves.RenameFile(bak1, bak2);
    if (s.ok()) s = saves.CopyFile(file, bak1);
    if (!s.ok()) {
        orin::ReportError("backup of " + Quote(file) + " stopped: " + s.message());
        ProgressAlerts::Get().Raise(ProgressAlerts::Alert::NotSaved);
    }
}

// Moves `name` out of the way under `aside` (one copy: an older one there
// goes), so nothing that may be worth a look is ever deleted.
Status SetAside(SaveFile& saves, std::string_view name, const std::string& aside) {
    Status moved = saves.RenameFile(name, aside);
    if (!moved.ok() && saves.FileExists(aside)) {
        // A folder cannot take the name of a file, nor the other way round.
        if (saves.DeleteFile(aside).ok()) moved = saves.RenameFile(name, aside);
    }
    return moved;
}

int NewestSoundBackup(SaveFile& saves, std::string_view file) {
    for (int n = 1; n <= DataManager::BACKUP_COUNT; ++n) {
        const std::string name = DataManager::BackupFileName(file, n);
        if (saves.FileExists(name) && Health(saves, file, name) == FileState::Sound) return n;
    }
    return 0;
}

// Puts the newest backup that is sound in place of the file (whatever the
// file holds) and moves the older ones up; newer backups that are damaged are
// dropped. The file itself goes aside when it is not sound, else away.
// Answers whether a backup was moved in.
bool RestoreFile(SaveFile& saves, std::string_view file) {
    const int newestSound = NewestSoundBackup(saves, file);
    if (saves.FileExists(file)) {
        Status s = Health(saves, file) == FileState::Sound
                       ? saves.DeleteFile(file)
                       : SetAside(saves, file, StemOf(file) + std::string(kDamagedSuffix));
        if (!s.ok()) {
            orin::ReportError("save file " + Quote(file) + " could not be replaced: " + s.message());
            return false;
        }
    }
    if (newestSound == 0) return false;
    for (int n = 1; n < newestSound; ++n) (void)saves.DeleteFile(DataManager::BackupFileName(file, n));
    Status s = saves.RenameFile(DataManager::BackupFileName(file, newestSound), file);
    if (!s.ok()) {
        orin::ReportError("save file " + Quote(file) + " was not restored: " + s.message());
        return false;
    }
    for (int n = newestSound + 1; n <= DataManager::BACKUP_COUNT; ++n) {
        const std::string from = DataManager::BackupFileName(file, n);
        if (saves.FileExists(from)) {
            (void)saves.RenameFile(from, DataManager::BackupFileName(file, n - newestSound));
        }
    }
    return true;
}

// Undoes a cloud download that was not put in place whole, from its note:
// each file it replaced gets back the copy kept aside, each file it added
// goes aside (the note cannot prove that the file there is the download's),
// and what it left waiting is dropped. Answers whether there was one.
bool TakeBackDownload(SaveFile& saves) {
    if (!saves.FileExists(kDownloadNote)) return false;
    const std::optional<orin::storage::Bytes> note = saves.ReadBytes(kDownloadNote);
    const std::string_view text =
        note ? std::string_view(reinterpret_cast<const char*>(note->data()), note->size()) : std::string_view();
    SaveFile::FolderSyncBatch batch(saves);
    for (std::string_view file : {kMain, kCollect}) {
        // Only the two save files can be named; the note is read as a list of them.
        const std::string replaced = std::string(file) + " replaced\n";
        const std::string added = std::string(file) + " added\n";
        const std::string before = StemOf(file) + std::string(kBeforeDownloadSuffix);
        Status back = Status::Ok();
        if (text.find(replaced) != std::string_view::npos) {
            if (saves.FileExists(before)) back = saves.RenameFile(before, file);
        } else if (text.find(added) != std::string_view::npos && saves.FileExists(file)) {
            // Kept under a name of its own; the start's checks then put the
            // newest sound backup in its place.
            back = SetAside(saves, file, StemOf(file) + std::string(kTakenBackSuffix));
        }
        if (!back.ok()) {
            orin::ReportError("the download of " + Quote(file) + " could not be taken back: " + back.message() +
                              "; its backups hold the progress from before the download");
        }
        (void)saves.DeleteFile(StemOf(file) + std::string(kDownloadSuffix));
    }
    if (Status synced = batch.Finish(); !synced.ok()) {
        orin::ReportError("taking back a download did not reach the disk: " + synced.message());
        return true;  // the note stays, so the next start tries again
    }
    if (Status dropped = saves.DeleteFile(kDownloadNote); !dropped.ok()) {
        orin::ReportError("the note of a download that was taken back stays: " + dropped.message());
    }
    return true;
}

// What a download left behind once it was in place or taken back (a power
// cut after its note went): copies kept aside and files that waited.
void DropDownloadLeftovers(SaveFile& saves) {
    for (std::string_view file : {kMain, kCollect}) {
        for (std::string_view suffix : {kBeforeDownloadSuffix, kDownloadSuffix}) {
            const std::string name = StemOf(file) + std::string(suffix);
            if (saves.FileExists(name)) (void)saves.DeleteFile(name);
        }
    }
}

void ReportFailure(const Status& s, std::string_view what) {
    // The serializer has reported the cause; this names what was lost.
    if (s.ok()) return;
    orin::ReportError(std::string(what) + " was not saved");
    ProgressAlerts::Get().Raise(ProgressAlerts::Alert::NotSaved);
}

int DefaultTicketAmount() {
    const Setting& setting = orin::World::Get().services().Get<Setting>();
    // Before the setting table is read the built-in amount stands in.
    if (setting.Count() == 0) return Define::INI_TICKET_VALUE;
    return setting.ToInt("USER_TICKET_DEFAULT_AMOUNT");
}

}  // namespace

std::string DataManager::BackupFileName(std::string_view file, int number) {
    return StemOf(file) + ".bak" + std::to_string(number);
}

// ---------------------------------------------------------------- [start-up]

void DataManager::InitDefaultSaveFileSetting() { ProgressStorage::Open({}); }

void DataManager::InitDefaultSaveFileSetting(const ProgressStorageSettings& settings) {
    ProgressStorage::Open(settings);
}

void DataManager::InitLanguageSetting() {
    OptionSetting::Get().InitLanguage();
    if (LanguageSetting() == Languages::NONE) GetSystemLanguageSetting();
}

void DataManager::InitPlayerData() {
    // A cloud download that a power cut stopped halfway is undone first, so
    // the files checked below are a pair from one device.
    if (TakeBackDownload(Saves())) {
        orin::ReportError("a cloud download that did not finish was taken back; the progress from before it is kept");
    }
    DropDownloadLeftovers(Saves());
    ValidationOldVersionSaveData();
    ValidationSaveData();
    SaveFile& saves = Saves();
    DataManagerState& state = State();
    state.isConvertCharacterInfoAddList = saves.KeyExists(kMain, kCharacterInfoAddListKey);
    if (state.isConvertCharacterInfoAddList) return;
    if (saves.KeyExists(PLAYER_DATA, kCharacterInfoAddListKey)) {
        ReportFailure(saves.SetIntList(kMain, kCharacterInfoAddListKey,
                                       saves.GetIntList(PLAYER_DATA, kCharacterInfoAddListKey)),
                      "the character-information list");
    }
    state.isConvertCharacterInfoAddList = true;
}

void DataManager::ValidationOldVersionSaveData() {
    SaveFile& saves = Saves();
    if (saves.FileExists(PLAYER_DATA) && saves.Probe(PLAYER_DATA) == FileState::Damaged) {
        Status s = saves.DeleteFile(PLAYER_DATA);
        if (!s.ok()) orin::ReportError("damaged " + Quote(PLAYER_DATA) + " not deleted: " + s.message());
    }
}

void DataManager::ValidationSaveData() {
    SaveFile& saves = Saves();
    // Each file on its own: a sound file is never traded for an older backup
    // because the other one is damaged.
    for (std::string_view file : {kMain, kCollect}) {
        const FileState state = Health(saves, file);
        if (state == FileState::Damaged) {
            if (RestoreFile(saves, file)) {
                orin::ReportError("save file " + Quote(file) +
                                  " was damaged; it is set aside and the newest sound backup is in its place");
            } else {
                orin::ReportError("save file " + Quote(file) +
                                  " is damaged and has no sound backup; it is set aside and starts again from defaults");
            }
            ProgressAlerts::Get().Raise(ProgressAlerts::Alert::Recovered);
        } else if (state == FileState::Missing && NewestSoundBackup(saves, file) != 0) {
            // Gone while its backups are not: a first start has no backups.
            if (RestoreFile(saves, file)) {
                orin::ReportError("save file " + Quote(file) +
                                  " was missing; the newest sound backup is in its place");
                ProgressAlerts::Get().Raise(ProgressAlerts::Alert::Recovered);
            }
        } else if (state == FileState::Unreadable) {
            // Not known to be damaged: left for the next start rather than replaced.
            orin::ReportError("save file " + Quote(file) + " cannot be read now; it is left as it is");
        }
    }
}

namespace {
void ApplyPendingHistoryDisable(SaveFile& saves);
}  // namespace

void DataManager::LoadGameDataFromAutoSavedGameData() {
    SaveFile& saves = Saves();
    DataManagerState& state = State();
    state.timeLineChatId = saves.GetInt(kMain, kTimeLineChatIdKey, Define::DefaultChatDataID);
    Id(saves.GetInt(kMain, kChatIdKey, Define::DefaultChatDataID));
    state.route = saves.GetInt(kMain, kRouteIdKey, Define::DefaultRouteID);
    state.characters.clear();
    if (saves.KeyExists(kMain, kCharactersDataKey)) {
        state.characters = saves.GetRecords<CharacterData>(kMain, kCharactersDataKey);
    }
    EnsureList();
    if (state.id == 0) Id(Define::DefaultChatDataID);
    // A restart the power cut short of its history entries.
    ApplyPendingHistoryDisable(saves);
    // What was read stays read: the file's memory joins what this run holds
    // (a reload after a download or at the title keeps lines read since).
    ReadMemory::Get().Merge(saves, kCollect);
}

bool DataManager::IsConvertCharacterInfoAddList() { return State().isConvertCharacterInfoAddList; }

// ---------------------------------------------------------------- [position]

int DataManager::Id() { return State().id; }

void DataManager::Id(int value) {
    DataManagerState& state = State();
    state.id = value;
    if (value > state.timeLineChatId) state.timeLineChatId = value;
}

int DataManager::TimeLineChatID() { return State().timeLineChatId; }

void DataManager::RestorePosition(int id, int timeLineChatId) {
    DataManagerState& state = State();
    state.id = id;
    state.timeLineChatId = std::max(id, timeLineChatId);
}
int DataManager::Chapter() { return State().id / Define::CHAPTER_DIGIT_VAR; }
int DataManager::Route() { return State().route; }
void DataManager::Route(int value) { State().route = value; }

// ---------------------------------------------------------------- [saving]

namespace {

// The read memory rides the save points: written into the collectibles file
// in the save point's sync batch, before the backups rotate, and only when
// something was read since the last write.
void WriteReadMemory(SaveFile& saves) {
    ReadMemory& memory = ReadMemory::Get();
    if (!memory.dirty()) return;
    Status written = saves.Update(kCollect, [&](SaveDocument& doc) { memory.WriteTo(doc); });
    if (written.ok()) {
        memory.MarkWritten();
    } else {
        // Kept in memory for the next save point.
        ReportFailure(written, "the read lines");
    }
}

}  // namespace

void DataManager::SaveGameDataToAutoSavedGameData() {
    if (SavingHeld()) {
        orin::ReportError("the save point is held: the story data could not be read");
        return;
    }
    SaveFile& saves = Saves();
    DataManagerState& state = State();
    EnsureList();
    {
        // The write and the rotation reach the disk together: one folder sync.
        SaveFile::FolderSyncBatch batch(saves);
        Status saved = saves.Update(kMain, [&](SaveDocument& doc) {
            doc.Set(kChatIdKey, state.id);
            doc.Set(kTimeLineChatIdKey, state.timeLineChatId);
            doc.Set(kRouteIdKey, state.route);
            doc.SetRecords(kCharactersDataKey, state.characters);
            doc.Set(kBackGroundImgKey, state.backGroundImg);
        });
        if (!saved.ok()) {
            // Rotating now would fill a backup with the save before this one.
            ReportFailure(saved, "the story position");
            return;
        }
        WriteReadMemory(saves);
        Backup();
        Status synced = batch.Finish();
        if (!synced.ok()) {
            orin::ReportError("the save point did not reach the disk: " + synced.message());
            ProgressAlerts::Get().Raise(ProgressAlerts::Alert::NotSaved);
        }
    }
    // The preference store is committed at save points too, so options
    // changed since the last one survive a crash.
    ProgressStorage::Get().CommitPrefs();
}

void DataManager::TryToSaveUserGameData() {
    SaveGameDataToAutoSavedGameData();
    const auto& source = State().chatLogSource;
    SaveChatData(source ? source() : nullptr);
}

void DataManager::SetChatLogSource(std::function<const std::vector<SavedChatData>*()> source) {
    State().chatLogSource = std::move(source);
}

void DataManager::SaveChatData(const std::vector<SavedChatData>& list) {
    if (SavingHeld()) {
        orin::ReportError("the chat log is held: the story data could not be read");
        return;
    }
    ReportFailure(Saves().SetRecords(kMain, kChatDataListKey, list), "the chat log");
}

void DataManager::SaveChatData(const std::vector<SavedChatData>* list) {
    if (list) SaveChatData(*list);
}

namespace {

// History entries a restart disables, written with the restart's save point
// and removed once the collectibles file holds them.
constexpr std::string_view kPendingHistoryDisableKey = "RestartHistoryDisable";

void ApplyPendingHistoryDisable(SaveFile& saves) {
    if (!saves.KeyExists(kMain, kPendingHistoryDisableKey)) return;
    const std::vector<std::int32_t> pending = saves.GetIntList(kMain, kPendingHistoryDisableKey);
    Status written = saves.Update(kCollect, [&](SaveDocument& doc) {
        for (std::int32_t index : pending) doc.Set(StateKey("HistoryDisable", index), true);
    });
    if (!written.ok()) {
        // Kept for the next start.
        ReportFailure(written, "the history entries of the restart");
        return;
    }
    ReportFailure(saves.DeleteKey(kMain, kPendingHistoryDisableKey), std::string(kPendingHistoryDisableKey));
}

}  // namespace

bool DataManager::RestartFromCheckpoint(const Restart& restart) {
    SaveFile& saves = Saves();
    DataManagerState& state = State();
    EnsureList();
    const std::vector<CharacterData> before = state.characters;
    const int idBefore = state.id;
    const int timeLineBefore = state.timeLineChatId;
    Id(restart.id);
    ResetCharactersStat();
    for (const auto& [character, stat] : restart.stats) SetCharacterStat(character, stat);
    for (int character : restart.lockCharacters) SetCharacterLock(character);
    std::vector<std::int32_t> pending;
    if (saves.KeyExists(kMain, kPendingHistoryDisableKey)) pending = saves.GetIntList(kMain, kPendingHistoryDisableKey);
    pending.insert(pending.end(), restart.disableHistories.begin(), restart.disableHistories.end());
    {
        SaveFile::FolderSyncBatch batch(saves);
        Status saved = saves.Update(kMain, [&](SaveDocument& doc) {
            doc.Set(kChatIdKey, state.id);
            doc.Set(kTimeLineChatIdKey, state.timeLineChatId);
            doc.Set(kRouteIdKey, state.route);
            doc.SetRecords(kCharactersDataKey, state.characters);
            doc.Set(kBackGroundImgKey, state.backGroundImg);
            doc.Set(kBackgroundMusicHistoryKey, std::string());
            doc.SetRecords(kChatDataListKey, std::vector<SavedChatData>{});
            doc.EraseContaining(kEventsPrefix);
            for (int id : restart.events) doc.Set(EventKey(id), id);
            if (pending.empty()) {
                doc.Erase(kPendingHistoryDisableKey);
            } else {
                doc.Set(kPendingHistoryDisableKey, pending);
            }
        });
        if (!saved.ok()) {
            ReportFailure(saved, "the restart from a checkpoint");
            state.characters = before;
            state.id = idBefore;
            state.timeLineChatId = timeLineBefore;
            return false;
        }
        WriteReadMemory(saves);
        Backup();
        Status synced = batch.Finish();
        if (!synced.ok()) orin::ReportError("the restart did not reach the disk: " + synced.message());
    }
    ApplyPendingHistoryDisable(saves);
    ProgressStorage::Get().CommitPrefs();
    return true;
}

void DataManager::SaveChatDataWithEmptyData() { SaveChatData(std::vector<SavedChatData>{}); }

void DataManager::ResetSaveData() { SaveChatDataWithEmptyData(); }

void DataManager::LoadChatData(std::vector<SavedChatData>& list) {
    list.clear();
    SaveFile& saves = Saves();
    if (!saves.FileExists(kMain)) return;
    list = saves.GetRecords<SavedChatData>(kMain, kChatDataListKey);
    const int current = Id();
    while (!list.empty() && list.back().id == current) list.pop_back();
    const int chapter = Chapter();
    const bool mixed = std::any_of(list.begin(), list.end(), [&](const SavedChatData& e) {
        return e.id / Define::CHAPTER_DIGIT_VAR != chapter;
    });
    if (mixed) list.clear();
}

void DataManager::Backup() {
    SaveFile& saves = Saves();
    SaveFile::FolderSyncBatch batch(saves);
    Rotate(saves, kMain);
    Rotate(saves, kCollect);
    Status synced = batch.Finish();
    if (!synced.ok()) {
        orin::ReportError("the backups did not reach the disk: " + synced.message());
        ProgressAlerts::Get().Raise(ProgressAlerts::Alert::NotSaved);
    }
}

bool DataManager::ReStoreByBackup() {
    SaveFile& saves = Saves();
    SaveFile::FolderSyncBatch batch(saves);
    const bool main = RestoreFile(saves, kMain);
    const bool collect = RestoreFile(saves, kCollect);
    Status synced = batch.Finish();
    if (!synced.ok()) orin::ReportError("the restore did not reach the disk: " + synced.message());
    return main || collect;
}

bool DataManager::enableSaveGameData() {
    const DataManagerState& state = State();
    return state.enableSaveGameData && !state.downloadAwaitsRebuild;
}

void DataManager::OnGameScreenRebuilt() { State().downloadAwaitsRebuild = false; }
void DataManager::HoldSaving(bool held) { State().savingHeld = held; }
bool DataManager::SavingHeld() { return State().savingHeld; }
void DataManager::SetEnableSaveGameData(bool enable) { State().enableSaveGameData = enable; }

// ---------------------------------------------------------------- [collectibles]

namespace {

bool CollectibleFlag(std::string_view kind, int index) {
    if (AllUnlocked()) return true;
    return Saves().GetBool(kCollect, StateKey(kind, index));
}

void SetCollectibleFlag(std::string_view kind, int index, bool state) {
    ReportFailure(Saves().SetBool(kCollect, StateKey(kind, index), state), StateKey(kind, index));
}

// Stores the flag, raising `updatedKey` in the same write when it is a first unlock.
bool SetUnlockFlag(std::string_view kind, int index, bool state, std::string_view updatedKey) {
    SaveFile& saves = Saves();
    const std::string key = StateKey(kind, index);
    const bool first = state && !saves.GetBool(kCollect, key);
    ReportFailure(saves.Update(kCollect,
                               [&](SaveDocument& doc) {
                                   if (first) doc.Set(updatedKey, true);
                                   doc.Set(key, state);
                               }),
                  key);
    return first;
}

}  // namespace

bool DataManager::GetAchievementState(int index) { return CollectibleFlag("Achievement", index); }
bool DataManager::GetAchievementHintState(int index) { return CollectibleFlag("AchievementHint", index); }
bool DataManager::GetHistoryState(int index) { return CollectibleFlag("History", index); }
bool DataManager::GetHistoryHintState(int index) { return CollectibleFlag("HistoryHint", index); }
bool DataManager::GetRouteState(int index) { return CollectibleFlag("Route", index); }
bool DataManager::GetHistoryDisableState(int index) {
    return Saves().GetBool(kCollect, StateKey("HistoryDisable", index));
}

void DataManager::SetAchievementState(int index, bool state) {
    const bool first = state && !Saves().GetBool(kCollect, StateKey("Achievement", index));
    if (first) ProgressNotices::Get().Post({ProgressNotices::Kind::AchievementUnlocked, index, 0});
    SetUnlockFlag("Achievement", index, state, kAchievementUpdatedKey);
}

void DataManager::SetHistoryState(int index, bool state) {
    SetUnlockFlag("History", index, state, kHistoryUpdatedKey);
}

void DataManager::SetAchievementHintState(int index, bool state) {
    SetCollectibleFlag("AchievementHint", index, state);
}
void DataManager::SetHistoryHintState(int index, bool state) { SetCollectibleFlag("HistoryHint", index, state); }
void DataManager::SetHistoryDisableState(int index, bool state) {
    SetCollectibleFlag("HistoryDisable", index, state);
}
void DataManager::SetRouteState(int index, bool state) { SetCollectibleFlag("Route", index, state); }

bool DataManager::AchievementUpdated() { return Saves().GetBool(kCollect, kAchievementUpdatedKey); }
void DataManager::AchievementUpdated(bool value) {
    ReportFailure(Saves().SetBool(kCollect, kAchievementUpdatedKey, value), kAchievementUpdatedKey);
}
bool DataManager::HistoryUpdated() { return Saves().GetBool(kCollect, kHistoryUpdatedKey); }
void DataManager::HistoryUpdated(bool value) {
    ReportFailure(Saves().SetBool(kCollect, kHistoryUpdatedKey, value), kHistoryUpdatedKey);
}
bool DataManager::RouteUpdated() { return Saves().GetBool(kCollect, kRouteUpdatedKey); }
void DataManager::RouteUpdated(bool value) {
    ReportFailure(Saves().SetBool(kCollect, kRouteUpdatedKey, value), kRouteUpdatedKey);
}
bool DataManager::CharacterInfoUpdated() { return Saves().GetBool(kCollect, kCharacterInfoUpdatedKey); }
void DataManager::CharacterInfoUpdated(bool value) {
    ReportFailure(Saves().SetBool(kCollect, kCharacterInfoUpdatedKey, value), kCharacterInfoUpdatedKey);
}

// ---------------------------------------------------------------- [events]

bool DataManager::GetEventContains(int id) { return Saves().KeyExists(kMain, EventKey(id)); }

void DataManager::SetEventContains(int id) {
    SaveFile& saves = Saves();
    const std::string key = EventKey(id);
    if (saves.KeyExists(kMain, key)) return;
    ReportFailure(saves.SetInt(kMain, key, id), key);
}

void DataManager::UnsetEventContains(int id) {
    ReportFailure(Saves().DeleteKey(kMain, EventKey(id)), "the removal of " + EventKey(id));
}

void DataManager::ResetEventLog() {
    ReportFailure(Saves().DeleteKeysContaining(kMain, kEventsPrefix), "the reset of the events");
}

// ---------------------------------------------------------------- [characters]

int DataManager::GetCharacterStat(int index) {
    const CharacterData* c = CharacterAt(index);
    return c ? c->stat : 0;
}

void DataManager::SetCharacterStat(int index, int value) {
    if (CharacterData* c = CharacterAt(index)) c->stat = value;
}

void DataManager::AdjustCharacterStat(int id, int delta) {
    CharacterData* c = CharacterAt(id);
    if (!c) return;
    const std::int64_t sum = static_cast<std::int64_t>(c->stat) + delta;
    c->stat = static_cast<int>(std::clamp<std::int64_t>(sum, Define::StatMinimum, Define::StatMaximum));
    if (c->isUnlocked) ProgressNotices::Get().Post({ProgressNotices::Kind::StatChanged, id, delta});
}

void DataManager::ResetCharactersStat() {
    for (CharacterData& c : State().characters) {
        c.stat = Define::DefaultStat;
        c.relocked = false;
    }
}

bool DataManager::GetCharacterState(int index) {
    const CharacterData* c = CharacterAt(index);
    if (!c) return false;
    return AllUnlocked() || c->isUnlocked;
}

void DataManager::SetCharacterState(int index, bool state) {
    EnsureList();
    if (CharacterData* c = CharacterAt(index)) c->isUnlocked = state;
}

void DataManager::SetCharacterUnLock(int index) {
    EnsureList();
    if (CharacterData* c = CharacterAt(index)) {
        c->relocked = false;
        c->isUnlocked = true;
    }
}

bool DataManager::GetCharacterLock(int index) {
    const CharacterData* c = CharacterAt(index);
    return c && c->relocked;
}

bool DataManager::GetCharacterActivate(int index) {
    const CharacterData* c = CharacterAt(index);
    return c && c->isUnlocked && !c->relocked;
}

void DataManager::SetCharacterLock(int index) {
    EnsureList();
    CharacterData* c = CharacterAt(index);
    if (c && c->isUnlocked) {
        c->relocked = true;
        return;
    }
    orin::ReportError(Format("Character:{0} is not UnLocked!!!", index));
}

std::vector<int> DataManager::GetCharacterInfoAddList() {
    SaveFile& saves = Saves();
    const bool converted = State().isConvertCharacterInfoAddList;
    // Before the migration the list still lives in the old file, which is never written.
    const std::string_view file = converted ? kMain : PLAYER_DATA;
    if (saves.KeyExists(file, kCharacterInfoAddListKey)) return saves.GetIntList(file, kCharacterInfoAddListKey);
    if (converted) ReportFailure(saves.SetIntList(kMain, kCharacterInfoAddListKey, {}), kCharacterInfoAddListKey);
    return {};
}

void DataManager::SetCharacterInfoAddList(int number) {
    std::vector<int> list = GetCharacterInfoAddList();
    if (std::find(list.begin(), list.end(), number) != list.end()) return;
    list.push_back(number);
    ReportFailure(Saves().SetIntList(kMain, kCharacterInfoAddListKey, std::move(list)), kCharacterInfoAddListKey);
    CharacterInfoUpdated(true);
}

const std::vector<CharacterData>& DataManager::CharacterList() { return State().characters; }

// ---------------------------------------------------------------- [scene]

std::string DataManager::BackGroundImg() {
    SaveFile& saves = Saves();
    std::string name = saves.KeyExists(kMain, kBackGroundImgKey) ? saves.GetString(kMain, kBackGroundImgKey)
                                                                 : std::string(kMissingBackGroundImg);
    if (name.empty()) name = std::string(Define::DEFAULT_BG_IMG);
    State().backGroundImg = name;
    return name;
}

void DataManager::BackGroundImg(std::string_view name) {
    State().backGroundImg = std::string(name);
    ReportFailure(Saves().SetString(kMain, kBackGroundImgKey, std::string(name)), kBackGroundImgKey);
}

std::string DataManager::GetBackgroundMusicHistory() {
    return Saves().GetString(kMain, kBackgroundMusicHistoryKey, "");
}

void DataManager::SetBackgroundMusicHistory(std::string_view fileName) {
    // A failure is reported by the serializer and otherwise ignored: the
    // music only fails to resume after a restart.
    (void)Saves().SetString(kMain, kBackgroundMusicHistoryKey, std::string(fileName));
}

// ---------------------------------------------------------------- [options]

Languages DataManager::LanguageSetting() { return OptionSetting::Get().LanguageSetting(); }
void DataManager::LanguageSetting(Languages language) { OptionSetting::Get().LanguageSetting(language); }
float DataManager::BackgroundMusicVolume() { return OptionSetting::Get().BackgroundMusicVolume(); }
void DataManager::BackgroundMusicVolume(float volume) { OptionSetting::Get().BackgroundMusicVolume(volume); }
float DataManager::EffectSoundVolume() { return OptionSetting::Get().EffectSoundVolume(); }
void DataManager::EffectSoundVolume(float volume) { OptionSetting::Get().EffectSoundVolume(volume); }
float DataManager::ChatAppearingSpeed() { return OptionSetting::Get().ChatAppearingSpeed(); }
void DataManager::ChatAppearingSpeed(float speed) { OptionSetting::Get().ChatAppearingSpeed(speed); }
bool DataManager::SkipUnreadLines() { return OptionSetting::Get().SkipUnreadLines(); }
void DataManager::SkipUnreadLines(bool skip) { OptionSetting::Get().SkipUnreadLines(skip); }
bool DataManager::DidEndCreditDisplayed() { return OpitonSettingWithPlaying::Get().DidEndCreditDisplayed(); }
void DataManager::DidEndCreditDisplayed(bool displayed) {
    OpitonSettingWithPlaying::Get().DidEndCreditDisplayed(displayed);
}
int DataManager::ClearCount() { return OpitonSettingWithPlaying::Get().ClearCount(); }
void DataManager::ClearCount(int count) { OpitonSettingWithPlaying::Get().ClearCount(count); }
DataManager::GameReview DataManager::GetGameReviewCheck() {
    return OpitonSettingWithPlaying::Get().GetGameReviewCheck();
}
void DataManager::SetGameReviewCheck(GameReview state) { OpitonSettingWithPlaying::Get().SetGameReviewCheck(state); }
bool DataManager::GetNoticeForceCloseCheckDAY() { return OpitonSettingWithPlaying::Get().GetNoticeForceCloseCheckDAY(); }
void DataManager::SetNoticeForceCloseCheckDAY() { OpitonSettingWithPlaying::Get().SetNoticeForceCloseCheckDAY(); }

Languages DataManager::LanguageFromDeviceLanguage(std::string_view code) {
    std::string language;
    for (char ch : code) {
        if (ch == '_' || ch == '-' || ch == '.' || ch == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    struct Row {
        std::string_view code;
        Languages language;
    };
    // Chinese in every script plays in the one Chinese of the game.
    static constexpr Row kRows[] = {
        {"ko", Languages::KOR}, {"ja", Languages::JPN}, {"zh", Languages::CNT},
        {"de", Languages::GER}, {"fr", Languages::FRE}, {"ru", Languages::RUS},
        {"id", Languages::IDN}, {"in", Languages::IDN},  // "in": the older code for Indonesian
        {"th", Languages::THA}, {"vi", Languages::VNM},
    };
    for (const Row& row : kRows) {
        if (row.code == language) return row.language;
    }
    return Languages::ENG;
}

int DataManager::GetSystemLanguageSetting() {
    Languages language = LanguageFromDeviceLanguage(orin::platform::Platform::Current().systemLanguage());
    if (!orin::World::Get().services().Get<LanguageManager>().CheckEnableLanguages(language)) {
        language = Languages::ENG;
    }
    LanguageSetting(language);
    return static_cast<int>(language);
}

// ---------------------------------------------------------------- [tickets]

int DataManager::GetTicketAmount() { return Prefs().GetInt(kUserTicketAmountKey, DefaultTicketAmount()); }

void DataManager::AdjustTicketAmount(int amount) {
    const std::int64_t total = static_cast<std::int64_t>(GetTicketAmount()) + amount;
    Prefs().SetInt(kUserTicketAmountKey,
                   static_cast<int>(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max())));
    ProgressStorage::Get().CommitPrefs();
}

bool DataManager::TicketManagingAgreementState() { return Prefs().GetBool(kTicketAgreementKey, false); }

void DataManager::TicketManagingAgreementState(bool agreed) {
    Prefs().SetBool(kTicketAgreementKey, agreed);
    ProgressStorage::Get().CommitPrefs();
}

// ---------------------------------------------------------------- [cloud]

namespace {

// The bytes of a sound save file for `file`: a frame and a body that check,
// and not the other file (keys of the other file's and none of its own). A
// file with no keys at all is sound: a fresh file holds few.
bool SoundPayload(std::string_view file, orin::storage::ByteView bytes, std::string& why) {
    const orin::storage::DecodedFrame frame =
        orin::storage::DecodeFrame(bytes, SaveFile::kMagic, SaveFile::kFormatVersion);
    std::optional<SaveDocument> doc;
    if (frame.error == orin::storage::FrameError::None) doc = SaveDocument::Parse(frame.body, &why);
    if (!doc) {
        if (why.empty()) why = std::string(orin::storage::FrameErrorText(frame.error));
        return false;
    }
    const bool progress = file == kMain;
    bool own = false, other = false;
    for (const std::string& key : doc->Keys()) {
        const bool isProgress = IsMainKey(key);
        const bool isCollectible = IsCollectKey(key);
        own = own || (progress ? isProgress : isCollectible);
        other = other || (progress ? isCollectible : isProgress);
    }
    if (other && !own) {
        why = "it holds the keys of " + Quote(progress ? kCollect : kMain);
        return false;
    }
    return true;
}

}  // namespace

DataManager::UploadSaveData DataManager::ReadUploadSaveData() {
    UploadSaveData upload;
    if (ProgressStorage::Get().settings().scratchCopy) {
        upload.refusal = UploadRefusal::ScratchCopy;
        upload.reason = "the save folder is a scratch copy of the test chapter";
        return upload;
    }
    SaveFile& saves = Saves();
    for (auto [file, slot] : {std::pair{kMain, &upload.data.autoSavedData},
                              std::pair{kCollect, &upload.data.collectibleItemData}}) {
        orin::storage::Bytes bytes;
        const Status read = saves.store().Read(file, bytes);
        if (read.code() == orin::storage::StatusCode::NotFound) {
            if (file == kMain) {
                upload.refusal = UploadRefusal::NotSaved;
                upload.reason = Quote(file) + " does not exist";
                return upload;
            }
            continue;  // sent as an empty array: this device has none
        }
        if (!read.ok()) {
            upload.refusal = UploadRefusal::Unreadable;
            upload.reason = Quote(file) + " cannot be read: " + read.message();
            return upload;
        }
        std::string why;
        if (!SoundPayload(file, bytes, why)) {
            upload.refusal = UploadRefusal::Damaged;
            upload.reason = Quote(file) + " is damaged (" + why + ")";
            return upload;
        }
        *slot = std::move(bytes);
    }
    return upload;
}

GameDataContainer DataManager::GenerateUploadSaveData() { return ReadUploadSaveData().data; }

DataManager::DownloadApplyResult DataManager::CheckDownloadedSaveData(const GameDataContainer& data,
                                                                      std::string* reason) {
    auto refuse = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return DownloadApplyResult::DamagedPayload;
    };
    // Every upload carries a progress file; without one there is nothing to
    // move to this device.
    if (!data.autoSavedData || data.autoSavedData->empty()) return refuse("it holds no " + Quote(kMain));
    for (auto [file, bytes] : {std::pair{kMain, &data.autoSavedData}, std::pair{kCollect, &data.collectibleItemData}}) {
        if (!bytes->has_value() || (*bytes)->empty()) continue;
        std::string why;
        if (!SoundPayload(file, **bytes, why)) return refuse("its " + Quote(file) + " is not a sound save file (" + why + ")");
    }
    return DownloadApplyResult::Applied;
}

DataManager::DownloadApplyResult DataManager::ApplyDownloadedSaveData(const GameDataContainer& data) {
    SaveFile& saves = Saves();
    std::string why;
    if (CheckDownloadedSaveData(data, &why) != DownloadApplyResult::Applied) {
        orin::ReportError("the downloaded save is refused: " + why + "; nothing was replaced");
        return DownloadApplyResult::DamagedPayload;
    }
    struct Incoming {
        std::string_view file;
        const std::vector<std::uint8_t>* bytes;
        std::string waiting;
        std::string before;  // the current file kept aside; empty when there was none
    };
    // The uploader had no collectibles file: this device's goes too, for a
    // fresh one (never a removal: a missing file comes back from its backups).
    const bool noCollectibles = !data.collectibleItemData || data.collectibleItemData->empty();
    const orin::storage::Bytes emptyFile = noCollectibles ? SaveFile::EncodeFile(SaveDocument{}) : orin::storage::Bytes{};
    std::vector<Incoming> incoming;
    incoming.push_back({kMain, &*data.autoSavedData, StemOf(kMain) + std::string(kDownloadSuffix), {}});
    incoming.push_back({kCollect, noCollectibles ? &emptyFile : &*data.collectibleItemData,
                        StemOf(kCollect) + std::string(kDownloadSuffix), {}});

    // Both wait on the disk, checked as written, before anything is replaced.
    auto dropWaiting = [&] {
        for (const Incoming& in : incoming) {
            (void)saves.DeleteFile(in.waiting);
            if (!in.before.empty()) (void)saves.DeleteFile(in.before);
        }
    };
    for (const Incoming& in : incoming) {
        Status written = saves.WriteBytes(in.waiting, *in.bytes);
        if (!written.ok() || saves.Probe(in.waiting) != FileState::Sound) {
            orin::ReportError("downloaded " + Quote(in.file) + " could not be stored: " +
                              (written.ok() ? std::string("it reads back damaged") : written.message()));
            dropWaiting();
            return DownloadApplyResult::WriteFailed;
        }
    }
    // The two files belong together. The ones about to be replaced are kept
    // aside and a note of the move is on the disk before anything is
    // replaced: a move that fails is taken back at once, one that a power cut
    // stops is taken back at the next start, so the device never holds one
    // file from each.
    std::string note;
    for (Incoming& in : incoming) {
        if (saves.FileExists(in.file)) {
            in.before = StemOf(in.file) + std::string(kBeforeDownloadSuffix);
            Status kept = saves.CopyFile(in.file, in.before);
            if (!kept.ok()) {
                orin::ReportError("downloaded " + Quote(in.file) +
                                  " could not be stored: the current file could not be kept aside: " + kept.message());
                (void)saves.DeleteFile(in.before);
                dropWaiting();
                return DownloadApplyResult::WriteFailed;
            }
        }
        note += std::string(in.file) + (in.before.empty() ? " added\n" : " replaced\n");
    }
    Status noted = saves.WriteBytes(
        kDownloadNote, orin::storage::ByteView(reinterpret_cast<const std::uint8_t*>(note.data()), note.size()));
    if (!noted.ok()) {
        orin::ReportError("the downloaded save could not be stored: " + noted.message());
        (void)saves.DeleteFile(kDownloadNote);
        dropWaiting();
        return DownloadApplyResult::WriteFailed;
    }
    Backup();
    {
        SaveFile::FolderSyncBatch batch(saves);
        Status moved;
        for (const Incoming& in : incoming) {
            moved = saves.RenameFile(in.waiting, in.file);
            if (!moved.ok()) {
                orin::ReportError("downloaded " + Quote(in.file) + " was not put in place: " + moved.message());
                break;
            }
        }
        if (moved.ok()) {
            moved = batch.Finish();
            if (!moved.ok()) orin::ReportError("the downloaded save did not reach the disk: " + moved.message());
        }
        if (!moved.ok()) {
            (void)batch.Finish();
            TakeBackDownload(saves);
            dropWaiting();
            return DownloadApplyResult::WriteFailed;
        }
    }
    // In place and on the disk: dropping the note is what makes it count.
    if (Status done = saves.DeleteFile(kDownloadNote); !done.ok()) {
        orin::ReportError("the downloaded save is in place, but its note stays: " + done.message());
        TakeBackDownload(saves);
        dropWaiting();
        return DownloadApplyResult::WriteFailed;
    }
    for (const Incoming& in : incoming) {
        if (!in.before.empty()) (void)saves.DeleteFile(in.before);
    }
    State().downloadAwaitsRebuild = true;
    return DownloadApplyResult::Applied;
}

}  // namespace vela
