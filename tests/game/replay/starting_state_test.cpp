#include "game/replay/starting_state.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/crypto/sha256.h"
#include "game/replay/replay_format.h"
#include "game/replay/replay_recorder.h"

namespace vela::replay {
namespace {

namespace fs = std::filesystem;

std::string Sha(std::string_view bytes) {
    return orin::crypto::ToHex(orin::crypto::Sha256Digest(orin::crypto::AsBytes(bytes)));
}

// Bytes that differ along the whole file, so a piece read twice or left out
// changes the hash.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("vela_starting_state_" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

// The save files and the tables are read whole: every size, from empty to
// past the copy limit and the stream's buffer, hashes and copies to exactly
// the bytes on disk.
TEST(StartingState, FilesOfEverySizeAreReadWhole) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{8192},
                                   std::size_t{65537}, StartingState::kCopyLimit, StartingState::kCopyLimit + 1}) {
        SCOPED_TRACE(size);
        Folder dir;
        const std::string bytes = Pattern(size);
        dir.Write("Progress.bytes", bytes);
        EXPECT_EQ(StartingState::HashFile(dir.path / "Progress.bytes"), Sha(bytes));
        const auto files = StartingState::ReadSaveFiles(dir.path);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].size, size);
        EXPECT_EQ(files[0].sha256, Sha(bytes));
        EXPECT_EQ(files[0].bytes.has_value(), size <= StartingState::kCopyLimit);
        if (files[0].bytes) {
            EXPECT_TRUE(*files[0].bytes == bytes);
        }
    }
}

TEST(StartingState, TheFingerprintCoversEveryTableByNameSizeAndBytes) {
    Folder dir;
    dir.Write("A.bytes", Pattern(70000));
    dir.Write("B.bytes", "second");
    dir.Write("notes.txt", "not a table");
    const std::string first = StartingState::ContentFingerprint(dir.path);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(StartingState::ContentFingerprint(dir.path), first);

    // The same bytes again: names and sizes go into the text as well.
    std::string whole = "A.bytes\n70000\n" + Pattern(70000) + "B.bytes\n6\nsecond";
    EXPECT_EQ(first, Sha(whole));

    std::string changed = Pattern(70000);
    changed[69999] = static_cast<char>(changed[69999] ^ 1);
    dir.Write("A.bytes", changed);
    EXPECT_NE(StartingState::ContentFingerprint(dir.path), first) << "the last byte of a table changed";
    dir.Write("A.bytes", Pattern(70000));
    dir.Write("notes.txt", "changed");
    EXPECT_EQ(StartingState::ContentFingerprint(dir.path), first) << "only tables count";
}

TEST(StartingState, AnEmptySaveFolderHasNoStartingFiles) {
    Folder dir;
    EXPECT_TRUE(StartingState::ReadSaveFiles(dir.path).empty());
    EXPECT_TRUE(StartingState::ReadSaveFiles(dir.path / "missing").empty());
    EXPECT_EQ(StartingState::HashFile(dir.path / "missing.bytes"), "");
}

// The recorder works the fingerprint out beside the game's start; the record
// still names the content it was made on, whether it ends at once or later.
TEST(StartingState, ARecordNamesTheContentItWasMadeOn) {
    for (const int frames : {0, 30}) {
        SCOPED_TRACE(frames);
        Folder dir;
        const fs::path data = dir.path / "data";
        fs::create_directories(data);
        std::ofstream(data / "Table.bytes", std::ios::binary) << Pattern(90000);
        {
            orin::World world;
            RecorderSettings settings{dir.path / "save"};
            settings.dataDir = data;
            ReplayRecorder recorder(settings);
            ReplayHeader header;
            header.gameVersion = "test";
            header.versionCode = 1;
            std::string error;
            ASSERT_TRUE(recorder.Begin(world, std::move(header), error)) << error;
            for (int f = 0; f < frames; ++f) {
                recorder.BeforeFrame(1.0 / 60.0);
                world.Step(1.0 / 60.0);
                recorder.AfterFrame();
            }
            recorder.Finish(ReplayEnd{static_cast<std::uint64_t>(frames), std::string(64, '1'), {}});
        }
        const auto bytes = ReplayRecorder::ReadLatest(dir.path / "save");
        ASSERT_TRUE(bytes);
        const ParseResult parsed = ReplayFormat::Parse(*bytes);
        ASSERT_TRUE(parsed.record) << parsed.error;
        EXPECT_EQ(parsed.record->header.contentHash, StartingState::ContentFingerprint(data));
        EXPECT_EQ(parsed.record->header.contentHash, Sha("Table.bytes\n90000\n" + Pattern(90000)));
    }
}

}  // namespace
}  // namespace vela::replay
