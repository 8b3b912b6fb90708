#pragma once
// The game's save point as the crash tests exercise it, built from SaveFile
// calls the way the progress store makes them: a collectible written at once,
// the position, characters and chat log in one write, then the rotation of
// three backups of both files, all in one folder-sync batch. Recovery is the
// start-up check: a file that is not sound is replaced by its newest backup
// that is, backups moving up. CheckRecovered tells what a recovery lost.

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/save_file.h"
#include "storage_test_support.h"

namespace orin::storage::test {

inline constexpr const char* kMainFile = "AutoSavedGameData.bytes";
inline constexpr const char* kCollectFile = "CollectableItemData.bytes";

inline std::string BackupName(std::string_view file, int n) {
    const std::string name(file);
    return name.substr(0, name.rfind('.')) + ".bak" + std::to_string(n);
}

inline std::vector<Character> Characters(int seq) {
    std::vector<Character> list(12);
    for (int i = 0; i < 12; ++i) list[static_cast<std::size_t>(i)] = {(seq * 7 + i) % 101, i % 2 == 0, i == 3};
    return list;
}

inline Status RotateBackups(SaveFile& save, std::string_view file) {
    if (!save.FileExists(file)) return Status::Ok();
    if (Status s = save.DeleteFile(BackupName(file, 3)); !s.ok()) return s;
    if (save.FileExists(BackupName(file, 2))) {
        if (Status s = save.RenameFile(BackupName(file, 2), BackupName(file, 3)); !s.ok()) return s;
    }
    if (save.FileExists(BackupName(file, 1))) {
        if (Status s = save.RenameFile(BackupName(file, 1), BackupName(file, 2)); !s.ok()) return s;
    }
    return save.CopyFile(file, BackupName(file, 1));
}

inline Status SavePoint(SaveFile& save, int seq, int chatEntries) {
    SaveFile::FolderSyncBatch batch(save);
    Status collected = save.Update(kCollectFile, [&](SaveDocument& doc) {
        doc.Set("Seq", seq);
        doc.Set("Achievement_" + std::to_string(seq) + "_State", true);
    });
    if (!collected.ok()) return collected;
    Status saved = save.Update(kMainFile, [&](SaveDocument& doc) {
        doc.Set("Seq", seq);
        doc.Set("ChatID", 10000100 + seq);
        doc.Set("TimeLineChatID", 10000100 + seq);
        doc.Set("RouteId", 4000 + seq % 5);
        doc.Set("BackGroundImg", std::string("bg_") + std::to_string(seq));
        doc.SetRecords("CharactersData", Characters(seq));
        doc.SetRecords("ChatDataList", ChatLog(seq, chatEntries));
    });
    if (!saved.ok()) return saved;
    if (Status s = RotateBackups(save, kMainFile); !s.ok()) return s;
    if (Status s = RotateBackups(save, kCollectFile); !s.ok()) return s;
    return batch.Finish();
}

inline void RecoverFile(SaveFile& save, std::string_view file) {
    while (save.FileExists(file) && save.Probe(file) != FileState::Sound) {
        (void)save.DeleteFile(file);
        bool found = false;
        if (save.FileExists(BackupName(file, 1))) {
            found = save.RenameFile(BackupName(file, 1), file).ok();
        }
        if (save.FileExists(BackupName(file, 2))) (void)save.RenameFile(BackupName(file, 2), BackupName(file, 1));
        if (save.FileExists(BackupName(file, 3))) (void)save.RenameFile(BackupName(file, 3), BackupName(file, 2));
        if (!found) break;
    }
}

inline void Recover(SaveFile& save) {
    RecoverFile(save, kMainFile);
    RecoverFile(save, kCollectFile);
}

// Empty when the recovered folder holds the last returned save point or the
// one that was under way, whole, with sound backups, each no newer than the
// file before it (unless `backupsInOrder` is off: a device that keeps folder
// changes out of order may keep a new .bak1 and lose the rename of its
// file); otherwise what is wrong.
inline std::string CheckRecovered(SaveFile& save, int lastReturned, int chatEntries,
                                  bool backupsInOrder = true) {
    const int attempted = lastReturned + 1;
    for (const char* file : {kMainFile, kCollectFile}) {
        if (save.Probe(file) != FileState::Sound) return std::string(file) + " is not sound";
        const int seq = save.GetInt(file, "Seq", -1);
        if (seq != lastReturned && seq != attempted) {
            return std::string(file) + " holds save " + std::to_string(seq) + ", last returned " +
                   std::to_string(lastReturned);
        }
        int newer = seq;
        for (int n = 1; n <= 3; ++n) {
            const std::string backup = BackupName(file, n);
            const FileState state = save.Probe(backup);
            if (state == FileState::Missing) continue;
            if (state != FileState::Sound) return backup + " is damaged";
            const int older = save.GetInt(backup, "Seq", -1);
            if (backupsInOrder && older > newer) return backup + " is newer than the file before it";
            newer = older;
        }
    }
    const int seq = save.GetInt(kMainFile, "Seq", -1);
    if (save.GetRecords<ChatEntry>(kMainFile, "ChatDataList") != ChatLog(seq, chatEntries) ||
        save.GetRecords<Character>(kMainFile, "CharactersData") != Characters(seq) ||
        save.GetInt(kMainFile, "ChatID") != 10000100 + seq) {
        return "save " + std::to_string(seq) + " is not whole";
    }
    const int collected = save.GetInt(kCollectFile, "Seq", -1);
    for (int s = 1; s <= collected; ++s) {
        if (!save.GetBool(kCollectFile, "Achievement_" + std::to_string(s) + "_State")) {
            return "collectible of save " + std::to_string(s) + " lost";
        }
    }
    return {};
}

}  // namespace orin::storage::test
