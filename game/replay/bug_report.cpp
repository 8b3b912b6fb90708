/*
 * Gathers what a problem report needs, packs it into a tar in memory and writes that to disk, and
 * builds the link that mails it. WriteForGame drives the live path: it flushes the recorder,
 * composes the version line and calls Write, which runs Collect and then Tar. The flush has to
 * come first, because Collect reads the newest record back from the save folder and would
 * otherwise miss the latest frames.
 */
#include "game/replay/bug_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/core/wall_clock.h"
#include "game/core/define.h"
#include "game/core/game_config.h"
#include "game/core/version_info.h"
#include "game/progress/progress_storage.h"
#include "game/replay/recent_reports.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_recorder.h"
#include "game/replay/starting_state.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

// Digits are filled in from the right, so short values get leading zeros: 0644 in a field 8 wide
// becomes "0000644" and the NUL.
void Octal(char* field, std::size_t width, unsigned long long value) {
    // width - 1 digits and a NUL, as tar readers expect. Every value the
    // archive writes fits (a file of up to 8 GiB in the 12-wide size field).
    field[width - 1] = '\0';
    // The test reads i before lowering it, so the body runs from width - 2 down to 0 and the
    // unsigned index never wraps inside it.
    for (std::size_t i = width - 1; i-- > 0;) {
        field[i] = static_cast<char>('0' + (value & 7u));
        value >>= 3;
    }
}

std::string Header(const std::string& name, std::size_t size, long long mtime) {
    char h[512];
    std::memset(h, 0, sizeof h);
    // Cutting the name at 99 bytes keeps a NUL at the end of the 100-byte field.
    std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 99));
    Octal(h + 100, 8, 0644);
    Octal(h + 108, 8, 0);
    Octal(h + 116, 8, 0);
    Octal(h + 124, 12, size);
    Octal(h + 136, 12, static_cast<unsigned long long>(mtime < 0 ? 0 : mtime));
    // The checksum is summed over the header with its own eight bytes taken as blanks, so they
    // must be set before the sum and overwritten after it.
    std::memset(h + 148, ' ', 8);
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    unsigned sum = 0;
    // Reading the bytes as unsigned keeps those above 127, as in a UTF-8 name, from lowering the
    // sum.
    for (unsigned char c : h) sum += c;
    // Six digits are enough: 512 bytes of 255 sum to 130560, which is 377000 in octal. The NUL
    // lands at offset 154 and the blank follows it.
    std::snprintf(h + 148, 8, "%06o", sum);
    h[155] = ' ';
    return std::string(h, sizeof h);
}

// Works byte by byte, so "é" in UTF-8 becomes %C3%A9. A blank becomes %20, not a plus sign, which
// a mailto link would show as a plus.
std::string EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string BugReport::VersionLine(std::string_view contentHash, std::string_view renderer) {
    std::string line = "Vela " + std::string(VersionInfo::version) + " (" + std::to_string(VersionInfo::versionCode) +
                       "), content " + std::string(contentHash.substr(0, 12));
    if (!renderer.empty()) line += ", " + std::string(renderer);
    return line;
}

// A record that does not parse gives an empty list, the same as one that holds no reports.
std::vector<std::string> BugReport::ReportsOfRecord(std::string_view record) {
    std::vector<std::string> out;
    const ParseResult parsed = ReplayFormat::Parse(record);
    if (!parsed.record) return out;
    for (const ReplayEvent& e : parsed.record->events) {
        if (e.kind == ReplayEvent::Kind::Report) out.push_back("frame " + std::to_string(e.frame) + ": " + e.channel);
    }
    return out;
}

std::vector<ArchiveEntry> BugReport::Collect(const fs::path& saveDir, const std::string& versionLine,
                                             const std::vector<std::string>& reports) {
    std::vector<ArchiveEntry> out;
    const std::string root(kRoot);
    out.push_back({root + "version.txt", versionLine + '\n'});
    std::string name;
    if (auto record = ReplayRecorder::ReadLatest(saveDir, &name)) {
        out.push_back({root + "replay.txt", std::move(*record)});
    }
    std::string errors;
    for (const std::string& r : reports) errors += r + '\n';
    // This entry is written even without reports, so a reader can tell "none" from a file left
    // out.
    out.push_back({root + "errors.txt", errors.empty() ? std::string("(no reports)\n") : errors});
    for (const StartingFile& f : StartingState::ReadSaveFiles(saveDir, std::size_t(-1))) {
        // A save file that comes back without its bytes gets no entry.
        if (f.bytes) out.push_back({root + "saves/" + f.name, *f.bytes});
    }
    return out;
}

std::string BugReport::Tar(const std::vector<ArchiveEntry>& entries, long long mtime) {
    std::string out;
    for (const ArchiveEntry& e : entries) {
        out += Header(e.name, e.bytes.size(), mtime);
        out += e.bytes;
        // Contents are padded to whole 512-byte blocks: 700 bytes need 324 zeros. The outer modulo
        // turns the 512 that a full last block would give into 0.
        out.append((512 - e.bytes.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of a tar.
    out.append(1024, '\0');
    return out;
}

bool BugReport::Write(const fs::path& archive, const fs::path& saveDir, const std::string& versionLine,
                      const std::vector<std::string>& reports, std::string& error) {
    const std::string bytes = Tar(Collect(saveDir, versionLine, reports), static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    // The error code is not looked at, since a folder that could not be made shows up below as a
    // stream that did not open.
    if (archive.has_parent_path()) fs::create_directories(archive.parent_path(), ec);
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test matters: it flushes the buffer, and a write that fails only then
    // still sets the stream's error state.
    out.close();
    if (!out) {
        error = "cannot write " + archive.string();
        return false;
    }
    return true;
}

std::string BugReport::MailLink(std::string_view address, std::string_view subject, std::string_view body) {
    return "mailto:" + std::string(address) + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(body);
}

std::string BugReport::SupportAddress() {
    return GameConfig::Get().String("supportAddress", Define::CM_ADRESS);
}

std::optional<fs::path> BugReport::WriteForGame(std::string& error) {
    ProgressStorage* storage = ProgressStorage::Find();
    if (!storage || storage->folder().empty()) {
        error = "no save folder is open";
        return std::nullopt;
    }
    const fs::path saveDir = storage->folder();
    std::string content, renderer;
    if (ReplayRecorder* recorder = ReplayRecorder::Find()) {
        // What happened up to this tap goes into the report.
        recorder->Flush();
        content = recorder->header().contentHash;
        renderer = recorder->header().renderer + " " + std::to_string(recorder->header().width) + "x" +
                   std::to_string(recorder->header().height);
    }
    std::vector<std::string> reports;
    if (RecentReports* recent = RecentReports::Find()) reports = recent->Lines();
    const std::time_t local = static_cast<std::time_t>(orin::WallClock::Get().LocalNow());
    std::tm t{};
    // The seconds are already shifted to local time, so they are split as if they were UTC;
    // localtime_r would shift them twice.
    gmtime_r(&local, &t);
    char name[64];
    std::snprintf(name, sizeof name, "bug-report-%04d%02d%02d-%02d%02d%02d.tar", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    const fs::path archive = saveDir / kFolder / name;
    if (!Write(archive, saveDir, VersionLine(content, renderer), reports, error)) return std::nullopt;
    return archive;
}

}  // namespace vela::replay
