#pragma once
// "Report a problem": one archive (a plain tar) for the player to attach to a
// mail to the studio, holding the newest replay record, the save files, the
// recent reports of the game's error sink and the version line. Written by
// the settings sheet's entry (the live session's record flushed first) and
// by `vela --bug-report`; the mail opens through the platform's checked
// opener with the support address of the game's settings. Main thread only.
//
// Nothing secret goes in: the preference store's install key and sealed file
// stay out, and the record itself holds no typed text (see ReplayFormat).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vela::replay {

struct ArchiveEntry {
    std::string name;
    std::string bytes;
};

class BugReport {
public:
    static constexpr std::string_view kFolder = "BugReports";
    static constexpr std::string_view kRoot = "vela-bug-report/";

    // The entries of a report on the save folder: version.txt, replay.txt
    // (the newest record, when one is kept), errors.txt and saves/NAME.
    static std::vector<ArchiveEntry> Collect(const std::filesystem::path& saveDir, const std::string& versionLine,
                                             const std::vector<std::string>& reports);
    // A POSIX tar of the entries (regular files, mode 0644).
    static std::string Tar(const std::vector<ArchiveEntry>& entries, long long mtime = 0);
    // Writes Tar(Collect(...)) to `archive`; false with `error`.
    static bool Write(const std::filesystem::path& archive, const std::filesystem::path& saveDir,
                      const std::string& versionLine, const std::vector<std::string>& reports, std::string& error);

    // "Vela 1.0.21 (92), content 1a2b3c4d5e6f" and the renderer when known.
    static std::string VersionLine(std::string_view contentHash, std::string_view renderer = {});
    // mailto:ADDRESS?subject=...&body=... with the archive's path in the body.
    static std::string MailLink(std::string_view address, std::string_view subject, std::string_view body);

    // The running game's report: the session's record flushed, then an
    // archive in the save folder's BugReports folder (named by the local
    // time); its path, or nullopt with `error`.
    static std::optional<std::filesystem::path> WriteForGame(std::string& error);
    // Where reports are mailed: the game settings' "supportAddress", else
    // the studio's built-in address.
    static std::string SupportAddress();

    // The report errors.txt takes its lines from when no live session runs:
    // the error reports noted in a record.
    static std::vector<std::string> ReportsOfRecord(std::string_view record);
};

}  // namespace vela::replay
