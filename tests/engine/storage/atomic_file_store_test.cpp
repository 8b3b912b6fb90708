/*
 * Checks a file store whose changes must be whole or absent, on real scratch folders and through a
 * simulated power cut. The plain tests change files by name through the store and then compare the
 * bytes and names found in the folder. The power-cut tests put PowerLossFileSystem between the
 * store and the disk: CutPowerAfter makes later changes fail, Crash drops what was not synced, and
 * the files left are compared with what had become durable. The tests of deferred changes share
 * one helper, which runs their changes in a scope and lets that scope end before the crash.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "engine/storage/atomic_file_store.h"
#include "engine/storage/testing/power_loss_file_system.h"
#include "storage_test_support.h"

namespace orin::storage::test {
namespace {

using testing::CrashMode;
using testing::PowerLossFileSystem;

Bytes Text(std::string_view s) {
    const auto v = crypto::AsBytes(s);
    return {v.begin(), v.end()};
}

TEST(AtomicFileStore, WritesReplaceWholeFilesAndLeaveNoTemporary) {
    ScratchFolder folder;
    // The folder is nested and not made beforehand, so the first write depends on the store
    // creating it.
    AtomicFileStore store(folder / "deeper/saves", FileSystem::Real());
    ASSERT_TRUE(store.Write("a.bytes", Text("first")).ok());
    ASSERT_TRUE(store.Write("a.bytes", Text("second, longer")).ok());
    Bytes read;
    ASSERT_TRUE(store.Read("a.bytes", read).ok());
    EXPECT_EQ(read, Text("second, longer"));
    // A temporary from an interrupted write is not a stored name.
    WriteAll(folder / "deeper/saves/b.bytes.orin-tmp", Text("half"));
    std::vector<std::string> names;
    ASSERT_TRUE(store.List(names).ok());
    EXPECT_EQ(names, std::vector<std::string>{"a.bytes"});
    // Removing a name that is not there succeeds, but renaming one is NotFound, and the failed
    // rename must leave its target in place.
    EXPECT_TRUE(store.Remove("never.bytes").ok());
    EXPECT_EQ(store.Rename("never.bytes", "a.bytes").code(), StatusCode::NotFound);
    EXPECT_TRUE(store.Exists("a.bytes"));
}

// A copy is a file of its own with every byte, through the machine's copy
// and through the plain read-and-write one of the interface: a change made
// in place to the original (or the copy) never shows in the other.
TEST(AtomicFileStore, ACopyIsAFileOfItsOwn) {
    // Reader changes nothing and so keeps the pass-through copy. PlainCopy names
    // FileSystem::CopyFile outright to skip that override and reach the interface's own version.
    struct Reader : PassThroughFileSystem {};
    struct PlainCopy : PassThroughFileSystem {
        Status CopyFile(const std::string& a, const std::string& b) override { return FileSystem::CopyFile(a, b); }
    };
    Reader machine;
    PlainCopy plain;
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile here.
    for (FileSystem* fs : {static_cast<FileSystem*>(&machine), static_cast<FileSystem*>(&plain)}) {
        ScratchFolder folder;
        AtomicFileStore store(folder.path(), *fs);
        // 196625 bytes: three times 65536 and 17 over, so a copy working in blocks of that size
        // also has a short last piece to get right.
        Bytes big(3 * 65536 + 17);
        std::mt19937 random(3);
        for (auto& b : big) b = static_cast<std::uint8_t>(random());
        ASSERT_TRUE(store.Write("a.bytes", big).ok());
        ASSERT_TRUE(store.Copy("a.bytes", "b.bytes").ok());
        EXPECT_EQ(ReadAll(folder / "b.bytes"), big);
        FileStat a, b;
        ASSERT_TRUE(store.Stat("a.bytes", a).ok());
        ASSERT_TRUE(store.Stat("b.bytes", b).ok());
        // Different inodes rule out a hard link, which would match byte for byte and yet share
        // later changes.
        EXPECT_NE(a.inode, b.inode);
        {
            // Opening for both in and out keeps the content, where out alone would empty the file.
            // Offset 70000 lies beyond the first 65536 bytes, and the block closes the stream so
            // the byte is written before the files are read.
            std::fstream f(folder / "a.bytes", std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(70000);
            f.put('\x01');
        }
        EXPECT_EQ(ReadAll(folder / "b.bytes"), big) << "a change in place reached the copy";
        ASSERT_TRUE(store.Copy("a.bytes", "b.bytes").ok()) << "a copy replaces the older one";
        EXPECT_EQ(ReadAll(folder / "b.bytes"), ReadAll(folder / "a.bytes"));
        // A missing source must not leave an empty target behind.
        EXPECT_EQ(store.Copy("none.bytes", "c.bytes").code(), StatusCode::NotFound);
        EXPECT_FALSE(store.Exists("c.bytes"));
        std::vector<std::string> names;
        ASSERT_TRUE(store.List(names).ok());
        EXPECT_EQ(names, (std::vector<std::string>{"a.bytes", "b.bytes"})) << "no temporary is left";
    }
}

// What the power-cut model keeps, checked directly: without it the crash
// tests would prove nothing.
TEST(PowerLossFileSystem, KeepsOnlyWhatWasSynced) {
    ScratchFolder folder;
    // Written before the model is set up, so it stands for a file that was already durable.
    WriteAll(folder / "old", Text("old"));
    PowerLossFileSystem fs(folder.path());
    std::mt19937 random(1);

    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(fs.CreateFile(folder / "unsynced", file).ok());
    ASSERT_TRUE(file->Write(Text("data")).ok());
    ASSERT_TRUE(file->Close().ok());
    ASSERT_TRUE(fs.SyncFolder(folder.path()).ok());  // the name is kept, the data is not
    ASSERT_TRUE(fs.CreateFile(folder / "synced", file).ok());
    ASSERT_TRUE(file->Write(Text("kept")).ok());
    // The data is synced here and the name by SyncFolder below; "unsynced" gets only the second of
    // the two.
    ASSERT_TRUE(file->Sync().ok());
    ASSERT_TRUE(file->Close().ok());
    ASSERT_TRUE(fs.SyncFolder(folder.path()).ok());
    ASSERT_TRUE(fs.Rename(folder / "old", folder / "renamed").ok());  // folder not synced
    // With 0 the very next change already fails, so the Remove below must not take "synced" away.
    fs.CutPowerAfter(0);
    EXPECT_FALSE(fs.Remove(folder / "synced").ok());
    EXPECT_TRUE(fs.powerLost());

    fs.Crash(CrashMode::DropUnsynced, random);
    // The name survived without its data, so the file is there but empty.
    EXPECT_EQ(ReadAll(folder / "unsynced"), Bytes{});
    EXPECT_EQ(ReadAll(folder / "synced"), Text("kept"));
    // The rename was never synced, so the crash undoes it and the old name is back.
    EXPECT_EQ(ReadAll(folder / "old"), Text("old"));
    EXPECT_FALSE(std::filesystem::exists(folder / "renamed"));
}

// On a folder holding "a" = "A", runs `changes` on a store inside a deferred
// scope that either finishes or loses the power before its own sync, then
// crashes, dropping whatever was not synced.
void ChangeInDeferredScope(const ScratchFolder& folder, bool finish, std::mt19937::result_type seed,
                           const std::function<void(AtomicFileStore&)>& changes) {
    {
        // Done on the real file system before the model exists, so "a" counts as durable whatever
        // happens later.
        AtomicFileStore setup(folder.path(), FileSystem::Real());
        ASSERT_TRUE(setup.Write("a", Text("A")).ok());
    }
    PowerLossFileSystem fs(folder.path());
    AtomicFileStore store(folder.path(), fs);
    std::mt19937 random(seed);
    {
        AtomicFileStore::DeferredSync scope(store);
        changes(store);
        // A failed ASSERT in `changes` only leaves that lambda, so the helper has to look for it
        // and stop. The callers do the same for the helper with ASSERT_NO_FATAL_FAILURE.
        if (::testing::Test::HasFatalFailure()) return;
        if (finish) {
            ASSERT_TRUE(scope.Finish().ok());
        } else {
            fs.CutPowerAfter(0);  // the scope's own sync fails
        }
    }
    // Must come after the block above: the scope's destructor makes its sync attempt there, with
    // the power already cut in the unfinished case.
    fs.Crash(CrashMode::DropUnsynced, random);
}

// Unfinished, the folder goes back to "a" alone. Finished, "a" is gone and both "b" and "c" are
// there. The copy reads "b", a name that is itself still waiting for the sync, so later changes in
// a scope must see earlier ones.
TEST(AtomicFileStore, DeferredChangesBecomeDurableWhenTheScopeEnds) {
    for (bool finish : {false, true}) {
        ScratchFolder folder;
        ASSERT_NO_FATAL_FAILURE(ChangeInDeferredScope(folder, finish, 2, [](AtomicFileStore& store) {
            ASSERT_TRUE(store.Rename("a", "b").ok());
            ASSERT_TRUE(store.Copy("b", "c").ok());
        }));
        EXPECT_EQ(std::filesystem::exists(folder / "a"), !finish);
        EXPECT_EQ(std::filesystem::exists(folder / "b"), finish);
        EXPECT_EQ(std::filesystem::exists(folder / "c"), finish);
        if (finish) {
            EXPECT_EQ(ReadAll(folder / "c"), Text("A"));
        }
    }
}

// Covers replacing a file and adding one. Without the finish "a" must still read "A", neither
// empty nor half written, and "n" must not exist; with it both new contents are there.
TEST(AtomicFileStore, WritesInsideADeferredScopeAreWholeAndWaitForItsEnd) {
    for (bool finish : {false, true}) {
        ScratchFolder folder;
        ASSERT_NO_FATAL_FAILURE(ChangeInDeferredScope(folder, finish, 3, [](AtomicFileStore& store) {
            ASSERT_TRUE(store.Write("a", Text("B")).ok());
            ASSERT_TRUE(store.Write("n", Text("N")).ok());
        }));
        EXPECT_EQ(ReadAll(folder / "a"), finish ? Text("B") : Text("A"));
        EXPECT_EQ(std::filesystem::exists(folder / "n"), finish);
    }
}

}  // namespace
}  // namespace orin::storage::test
