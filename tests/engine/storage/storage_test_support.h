/*
 * Gives the storage tests real folders and files to work on and ways to watch and disturb them.
 * ScratchFolder supplies the place, and ReadAll and WriteAll move whole files as raw bytes without
 * going through the storage code, which FolderSnapshot builds on to put a folder back.
 * ReportingWorld collects what the engine reports while it is alive. The sample records compare
 * field by field, and their RecordShape specialisations name the fields for the storage code.
 */
#pragma once
// Shared pieces of the storage tests: a scratch folder per test, a world that
// records reports, and records shaped like the game's two saved records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/crypto/bytes.h"
#include "engine/storage/file_system.h"
#include "engine/storage/record_shape.h"

namespace orin::storage::test {

using crypto::Bytes;

// A fresh folder under the test binary's build folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // Null when no test is running, in which case the folder is simply named after "scratch".
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
        for (char& c : name) {
            // Names of parameterised tests contain slashes, which would be read as subfolders:
            // "A/B.C/0" becomes "A_B.C_0".
            if (c == '/') c = '_';
        }
        const std::filesystem::path root = std::filesystem::path(VELA_TEST_BINARY_DIR) / "scratch";
        std::filesystem::create_directories(root);
        std::string pattern = (root / (name + ".XXXXXX")).string();
        // mkdtemp replaces the six X in place, so the string must be writable and holds the real
        // path only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
        m_path = pattern;
    }
    ~ScratchFolder() {
        // The overload with an error code does not throw, which matters in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path() const { return m_path.string(); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened gives an empty result, the same as an empty file. The stream buffer
// iterators keep whitespace bytes, which formatted reading would skip.
inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the file in place and cuts off what a longer earlier version had beyond the new end.
inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The files of a flat folder at one moment, to put the folder back to
// before each run of a sweep.
class FolderSnapshot {
public:
    void Take(const std::string& folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Keyed by bare file name, so the files can be restored into a different folder too.
            m_files[entry.path().filename().string()] = ReadAll(entry.path().string());
        }
    }
    // Empties the folder and writes the files back as they were taken.
    void RestoreTo(const std::string& folder) const {
        // Emptying first also removes files that appeared after the snapshot, which writing the
        // old ones back would leave behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : m_files) WriteAll((std::filesystem::path(folder) / name).string(), bytes);
    }
    // Throws for a name that was not taken, instead of passing off an empty file as its contents.
    const Bytes& file(const std::string& name) const { return m_files.at(name); }

private:
    std::map<std::string, Bytes> m_files;
};

// A world whose error sink keeps every report.
struct ReportingWorld {
    World world;
    std::vector<std::string> reports;
    ReportingWorld() {
        // The sink holds `this`, so the object must stay where it was built. Each message is
        // copied, as a view need not outlive the call.
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
    }
    // Matches a part of a report, so tests need not spell out the full text. It does not tell how
    // often the report came.
    bool Reported(std::string_view part) const {
        for (const auto& r : reports) {
            if (r.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

// The same fields as the game's chat-log entry and character record.
struct ChatEntry {
    int id = 0;
    float height = 0.0f;
    bool isNameCell = false;
    // Compares height exactly, so a round trip through a file must not change a single float.
    bool operator==(const ChatEntry&) const = default;
};

struct Character {
    int stat = 0;
    bool isUnlocked = false;
    bool relocked = false;
    bool operator==(const Character&) const = default;
};

// The same seed and count give the same list, so a test can rebuild the expected log instead of
// keeping it. Seed 2, entry 8 gives id 10002108, height 37.75 and no name cell. Ids of
// neighbouring seeds stay apart up to 1000 entries, and the heights are multiples of 0.25, which a
// float holds exactly.
inline std::vector<ChatEntry> ChatLog(int seed, int count) {
    std::vector<ChatEntry> log;
    for (int i = 0; i < count; ++i) {
        log.push_back({10000100 + seed * 1000 + i, static_cast<float>(i % 7) * 37.5f + 0.25f,
                       i % 3 == 0});
    }
    return log;
}

// The machine's file system, call for call; a test overrides the calls it
// counts or makes fail.
class PassThroughFileSystem : public FileSystem {
public:
    Status ReadFile(const std::string& p, Bytes& out) override { return Real().ReadFile(p, out); }
    Status ReadFileHead(const std::string& p, std::size_t count, Bytes& out) override {
        return Real().ReadFileHead(p, count, out);
    }
    Status Stat(const std::string& p, FileStat& out) override { return Real().Stat(p, out); }
    Status CreateFile(const std::string& p, std::unique_ptr<WritableFile>& out) override {
        return Real().CreateFile(p, out);
    }
    Status Rename(const std::string& a, const std::string& b) override { return Real().Rename(a, b); }
    Status Remove(const std::string& p) override { return Real().Remove(p); }
    Status Link(const std::string& a, const std::string& b) override { return Real().Link(a, b); }
    Status CopyFile(const std::string& a, const std::string& b) override { return Real().CopyFile(a, b); }
    Status SyncFolder(const std::string& f) override { return Real().SyncFolder(f); }
    Status ListFolder(const std::string& f, std::vector<std::string>& n) override { return Real().ListFolder(f, n); }
    Status CreateFolder(const std::string& f) override { return Real().CreateFolder(f); }

protected:
    // Hides the base function of the same name, so the qualifier is needed: a plain Real() here
    // would call itself without end.
    static FileSystem& Real() { return FileSystem::Real(); }
};

}  // namespace orin::storage::test

// Stands outside the test namespace because a specialisation must be declared in a namespace that
// encloses the template's own, and orin::storage::test does not.
template <>
struct orin::storage::RecordShape<orin::storage::test::ChatEntry> {
    static constexpr std::string_view kName = "SavedChatData";
    // `record` is a deduced type, so the one field list can serve a const record being written as
    // well as one being filled.
    static void Fields(auto& record, auto& field) {
        field("id", record.id);
        field("height", record.height);
        field("isNameCell", record.isNameCell);
    }
};

template <>
struct orin::storage::RecordShape<orin::storage::test::Character> {
    static constexpr std::string_view kName = "CharacterData";
    static void Fields(auto& record, auto& field) {
        field("stat", record.stat);
        field("isUnlocked", record.isUnlocked);
        field("relocked", record.relocked);
    }
};
