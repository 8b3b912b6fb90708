#pragma once
// What a session starts from, read for its replay record and put back for a
// replay: the fingerprint of the installed content tables, the save folder's
// files (hashed, and copied when small) and the options as values. The
// preference store's install key and its sealed file are never read into a
// record: a replay seals the recorded values afresh with a key of its own.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "game/replay/replay_record.h"

namespace vela::replay {

class StartingState {
public:
    // Files larger than this are kept as their hash only.
    static constexpr std::size_t kCopyLimit = 256 * 1024;

    // SHA-256 over the names, sizes and bytes of the tables in `dataDir`, in
    // name order: the same content gives the same text on every machine.
    static std::string ContentFingerprint(const std::filesystem::path& dataDir);

    // Whether `name` in the save folder belongs to a record's starting files
    // (the save files and their backups; not the preferences, their key, the
    // replay records or bug reports).
    static bool IsSaveFile(std::string_view name);
    static std::vector<StartingFile> ReadSaveFiles(const std::filesystem::path& saveDir,
                                                   std::size_t copyLimit = kCopyLimit);
    // The options stored in the save folder's preferences, as values; none
    // when the folder has no preferences yet.
    static std::vector<StartingPref> ReadPrefs(const std::filesystem::path& saveDir, const std::string& salt);

    // Into an empty `saveDir`: the copied files and the options sealed anew.
    // False with `error` when a file has no copy or cannot be written.
    static bool Restore(const ReplayHeader& header, const std::filesystem::path& saveDir, const std::string& salt,
                        std::string& error);

    // SHA-256 in hex of the file's bytes; "" when it cannot be read.
    static std::string HashFile(const std::filesystem::path& file);
};

}  // namespace vela::replay
