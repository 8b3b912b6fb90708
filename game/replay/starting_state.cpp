/*
 * Captures what a session starts from and puts it back before a replay. ContentFingerprint reduces
 * the content tables to one hash, while ReadSaveFiles and ReadPrefs produce the lists that a
 * ReplayHeader carries. Restore takes such a header and writes the files and options into a save
 * folder. The methods share no state between calls; they rely on FilesIn for a stable order and on
 * ReadAll for whole contents.
 */
#include "game/replay/starting_state.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/crypto/sha256.h"
#include "engine/storage/secure_prefs.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

// The whole file in one read of its size (the tables are read at every
// start, for the fingerprint), then whatever it grew by since.
bool ReadAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    out.clear();
    if (!ec && size > 0) {
        out.resize(static_cast<std::size_t>(size));
        in.read(out.data(), static_cast<std::streamsize>(size));
        // Cuts off the unread tail: if the size was 100 but only 80 bytes came, the read hit the
        // end of the file and 80 are returned. If all 100 came, the end has not been seen yet, and
        // the append below picks up anything added since.
        out.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return false;
        if (in.eof()) return true;  // it shrank: that was all of it
    }
    out.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Directory order is unspecified, so the paths are sorted; the fingerprint depends on it.
// Subfolders are not entered, and a missing folder gives an empty list.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file(ec)) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// An unreadable file gives an empty string, which cannot equal the 64 hex digits of a real digest.
std::string StartingState::HashFile(const fs::path& file) {
    std::string bytes;
    if (!ReadAll(file, bytes)) return {};
    return orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(bytes)));
}

// Uses only locals, as the recorder runs it on a second thread.
std::string StartingState::ContentFingerprint(const fs::path& dataDir) {
    orin::crypto::Sha256 sha;
    for (const fs::path& file : FilesIn(dataDir)) {
        if (file.extension() != ".bytes") continue;
        std::string bytes;
        if (!ReadAll(file, bytes)) continue;
        // Name and length go in ahead of the bytes, so renaming a table or moving bytes from one
        // to the next changes the hash. A file a.bytes holding "xy" feeds in "a.bytes", 2 and
        // "xy", with a line break after the name and the number.
        const std::string head = file.filename().string() + '\n' + std::to_string(bytes.size()) + '\n';
        sha.Update(orin::crypto::AsBytes(head));
        sha.Update(orin::crypto::AsBytes(bytes));
    }
    const orin::crypto::Digest d = sha.Final();
    return orin::crypto::ToHex(d);
}

// The options are left out because ReadPrefs records them as values. The .orin-tmp test has to
// come before the last line, which would otherwise accept a name like "a.bytes.bak.orin-tmp".
bool StartingState::IsSaveFile(std::string_view name) {
    if (name.starts_with("SecurePrefs")) return false;
    if (name.ends_with(".orin-tmp")) return false;
    return name.ends_with(".bytes") || name.find(".bytes.bak") != std::string_view::npos;
}

std::vector<StartingFile> StartingState::ReadSaveFiles(const fs::path& saveDir, std::size_t copyLimit) {
    std::vector<StartingFile> out;
    for (const fs::path& file : FilesIn(saveDir)) {
        const std::string name = file.filename().string();
        if (!IsSaveFile(name)) continue;
        std::string bytes;
        if (!ReadAll(file, bytes)) continue;
        StartingFile f;
        f.name = name;
        f.size = bytes.size();
        f.sha256 = orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(bytes)));
        // A file of exactly copyLimit bytes is still copied. Size and hash are set first because
        // the move empties `bytes`.
        if (bytes.size() <= copyLimit) f.bytes = std::move(bytes);
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<StartingPref> StartingState::ReadPrefs(const fs::path& saveDir, const std::string& salt) {
    orin::storage::SecurePrefsSettings settings;
    std::error_code ec;
    // A fresh install has nothing to read; opening would only make a key.
    if (!fs::exists(saveDir / settings.fileName, ec) || !fs::exists(saveDir / settings.keyFileName, ec)) return {};
    settings.folder = saveDir.string();
    settings.salt = salt;
    orin::storage::SecurePrefs prefs(settings);
    std::vector<StartingPref> out;
    for (auto& [key, value] : prefs.Values()) out.push_back({key, value});
    return out;
}

// Files come first, then options. On failure `error` is set and files already written stay; files
// the header does not name are left alone.
bool StartingState::Restore(const ReplayHeader& header, const fs::path& saveDir, const std::string& salt,
                            std::string& error) {
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    for (const StartingFile& f : header.saves) {
        if (!f.bytes) {
            // Only its hash came with the record: the folder must hold it already.
            if (HashFile(saveDir / f.name) == f.sha256) continue;
            error = "the record keeps only the hash of " + f.name + " (" + std::to_string(f.size) +
                    " bytes); put that file into " + saveDir.string();
            return false;
        }
        // Truncating keeps no tail of a longer file already there, and binary mode stops line ends
        // from being translated.
        std::ofstream out(saveDir / f.name, std::ios::binary | std::ios::trunc);
        out.write(f.bytes->data(), static_cast<std::streamsize>(f.bytes->size()));
        if (!out) {
            error = "cannot write " + (saveDir / f.name).string();
            return false;
        }
    }
    if (header.prefs.empty()) return true;
    orin::storage::SecurePrefsSettings settings;
    settings.folder = saveDir.string();
    settings.salt = salt;
    orin::storage::SecurePrefs prefs(settings);
    for (const StartingPref& p : header.prefs) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The exact type picks the setter, so a 32-bit value is not stored as a 64-bit
                // one. Types not named here go to SetString.
                if constexpr (std::is_same_v<T, std::int32_t>) prefs.SetInt(p.key, v);
                else if constexpr (std::is_same_v<T, std::int64_t>) prefs.SetLong(p.key, v);
                else if constexpr (std::is_same_v<T, float>) prefs.SetFloat(p.key, v);
                else if constexpr (std::is_same_v<T, bool>) prefs.SetBool(p.key, v);
                else prefs.SetString(p.key, v);
            },
            p.value);
    }
    const orin::storage::Status committed = prefs.Commit();
    if (!committed.ok()) {
        error = "cannot store the recorded options: " + committed.message();
        return false;
    }
    return true;
}

}  // namespace vela::replay
