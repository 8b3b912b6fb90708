// The read memory: the runs it stores, when it reaches the collectibles
// file (save points only), what survives a new process, an ending's reset
// and a damaged list, and that it travels in the cloud save's payload.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/storage/save_file.h"
#include "game/progress/read_memory.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

constexpr std::string_view kCollect = DataManager::COLLECTABLE_ITEM_DATA;

TEST(ReadMemoryRuns, EncodeAsFewRunsAndDecodeBackExactly) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        std::vector<std::int32_t> runs;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one id", {10000100}, {10000100, 1, 1}},
        {"a chapter read in order", {10000100, 10000110, 10000120, 10000130}, {10000100, 10, 4}},
        {"unsorted with repeats", {10000120, 10000100, 10000110, 10000100}, {10000100, 10, 3}},
        {"a branch skipped", {100, 110, 120, 200, 210, 220}, {100, 10, 3, 200, 10, 3}},
        // The lone id does not steal the first id of the run after it.
        {"a lone id before a run", {50, 100, 110, 120}, {50, 1, 1, 100, 10, 3}},
        {"two lone ids", {7, 1000}, {7, 993, 2}},
        {"two chapters", {10000100, 10000110, 20000100, 20000110}, {10000100, 10, 2, 20000100, 10, 2}},
        {"the largest id", {2147483647}, {2147483647, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadMemory::EncodeRuns(c.ids), c.runs);
        std::vector<int> back;
        EXPECT_TRUE(ReadMemory::DecodeRuns(c.runs, back));
        std::vector<int> expected = c.ids;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(back, expected);
    }
}

TEST(ReadMemoryRuns, UnsoundRunsAreRefusedKeepingTheRunsBeforeThem) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> runs;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"not whole runs", {100, 10, 2, 500}, {100, 110}},
        {"a count of zero", {100, 10, 2, 500, 10, 0}, {100, 110}},
        {"a negative count", {100, 10, -3}, {}},
        {"a step of zero for many ids", {100, 0, 5}, {}},
        {"a negative step", {100, -10, 2}, {}},
        {"an id below 1", {0, 1, 1}, {}},
        {"past the int range", {2147483600, 100, 3}, {}},
        {"more ids than any story", {1, 1, 2000000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> out;
        EXPECT_FALSE(ReadMemory::DecodeRuns(c.runs, out));
        EXPECT_EQ(out, c.kept);
    }
}

class ReadMemoryTest : public ProgressTest {
protected:
    ReadMemoryTest() { Boot(); }
    ReadMemory& memory() { return ReadMemory::Get(); }
    bool FileHolds(std::string_view key) { return saves().KeyExists(kCollect, key); }
};

TEST_F(ReadMemoryTest, ReachesTheFileAtSavePointsOnlyAndSurvivesANewProcess) {
    EXPECT_TRUE(memory().MarkRead(10000100));
    EXPECT_FALSE(memory().MarkRead(10000100));
    memory().MarkRead(10000110);
    memory().MarkAnswer(10000210, 1);
    // Not per node: nothing is written before a save point.
    EXPECT_FALSE(FileHolds(ReadMemory::READ_CHAT_IDS_KEY));
    EXPECT_TRUE(memory().dirty());

    DataManager::SaveGameDataToAutoSavedGameData();
    EXPECT_FALSE(memory().dirty());
    EXPECT_EQ(saves().GetIntList(kCollect, ReadMemory::READ_CHAT_IDS_KEY),
              (std::vector<std::int32_t>{10000100, 10, 2}));
    EXPECT_EQ(saves().GetIntList(kCollect, ReadMemory::ChosenAnswerKey(1)),
              (std::vector<std::int32_t>{10000210, 1, 1}));
    EXPECT_FALSE(FileHolds(ReadMemory::ChosenAnswerKey(0)));
    // The backup taken at the save point holds it too.
    EXPECT_TRUE(saves().KeyExists(DataManager::BackupFileName(kCollect, 1), ReadMemory::READ_CHAT_IDS_KEY));

    Restart();
    EXPECT_TRUE(memory().IsRead(10000100));
    EXPECT_TRUE(memory().IsRead(10000110));
    EXPECT_FALSE(memory().IsRead(10000120));
    EXPECT_TRUE(memory().IsAnswerChosen(10000210, 1));
    EXPECT_FALSE(memory().IsAnswerChosen(10000210, 0));
    EXPECT_FALSE(memory().dirty());
}

TEST_F(ReadMemoryTest, NoEndingResetOrRestartForgetsWhatWasRead) {
    memory().MarkRead(10000100);
    memory().MarkAnswer(10000390, 0);
    DataManager::SetEventContains(3001);
    // An ending's reset: events and affinities go, the read memory stays.
    DataManager::ResetEventLog();
    DataManager::ResetCharactersStat();
    DataManager::SaveGameDataToAutoSavedGameData();
    memory().MarkRead(10000110);
    DataManager::Restart restart;
    restart.id = 10000100;
    ASSERT_TRUE(DataManager::RestartFromCheckpoint(restart));
    EXPECT_FALSE(DataManager::GetEventContains(3001));

    Restart();
    EXPECT_TRUE(memory().IsRead(10000100));
    EXPECT_TRUE(memory().IsRead(10000110)) << "the checkpoint restart is a save point";
    EXPECT_TRUE(memory().IsAnswerChosen(10000390, 0));
}

TEST_F(ReadMemoryTest, ASaveFromBeforeLoadsWithNothingReadAndKeepsItsKeys) {
    DataManager::SetRouteState(4000, true);
    DataManager::SaveGameDataToAutoSavedGameData();
    const std::vector<std::string> keysBefore = saves().Keys(kCollect);

    Restart();
    EXPECT_EQ(memory().readCount(), 0u);
    EXPECT_FALSE(memory().IsAnswerChosen(10000210, 0));
    // Nothing read: a save point writes no answers and leaves the old keys.
    DataManager::SaveGameDataToAutoSavedGameData();
    for (const std::string& key : keysBefore) EXPECT_TRUE(FileHolds(key)) << key;
    EXPECT_TRUE(DataManager::GetRouteState(4000));
    for (int p = 0; p < ReadMemory::MAX_OPTIONS; ++p) EXPECT_FALSE(FileHolds(ReadMemory::ChosenAnswerKey(p)));
}

TEST_F(ReadMemoryTest, ADamagedListIsReportedAndItsSoundRunsAreKeptAndWrittenBack) {
    ASSERT_TRUE(saves().SetIntList(kCollect, ReadMemory::READ_CHAT_IDS_KEY, {100, 10, 3, 900}).ok());
    Restart();
    EXPECT_TRUE(Reported("not a list of runs"));
    EXPECT_TRUE(memory().IsRead(120));
    EXPECT_FALSE(memory().IsRead(900));
    EXPECT_TRUE(memory().dirty());
    DataManager::SaveGameDataToAutoSavedGameData();
    EXPECT_EQ(saves().GetIntList(kCollect, ReadMemory::READ_CHAT_IDS_KEY), (std::vector<std::int32_t>{100, 10, 3}));
}

TEST_F(ReadMemoryTest, AReloadJoinsTheFileWithWhatWasReadSince) {
    memory().MarkRead(100);
    DataManager::SaveGameDataToAutoSavedGameData();
    // Read since the save point, then the game goes back to the title (a
    // reload of the file): nothing read is lost, and it is still to write.
    memory().MarkRead(200);
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_TRUE(memory().IsRead(100));
    EXPECT_TRUE(memory().IsRead(200));
    EXPECT_TRUE(memory().dirty());
    // Read only in the file (a download): joined, nothing more to write.
    ASSERT_TRUE(
        saves().SetIntList(kCollect, ReadMemory::READ_CHAT_IDS_KEY, ReadMemory::EncodeRuns({100, 200, 300})).ok());
    memory().MarkWritten();
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_TRUE(memory().IsRead(300));
    EXPECT_FALSE(memory().dirty());
}

TEST_F(ReadMemoryTest, ItTravelsWithTheCloudSaveAndMarksTheFileAsTheCollectiblesOne) {
    memory().MarkRead(10000100);
    memory().MarkAnswer(10000210, 0);
    DataManager::SaveGameDataToAutoSavedGameData();
    const DataManager::UploadSaveData upload = DataManager::ReadUploadSaveData();
    ASSERT_EQ(upload.refusal, DataManager::UploadRefusal::None) << upload.reason;
    ASSERT_TRUE(upload.data.collectibleItemData);

    // A collectibles file with nothing but read memory is still its own
    // file: a download of it is taken, and one with the two files swapped
    // is refused.
    orin::storage::SaveDocument onlyRead;
    onlyRead.Set(ReadMemory::READ_CHAT_IDS_KEY, ReadMemory::EncodeRuns({20000100}));
    GameDataContainer download;
    download.autoSavedData = upload.data.autoSavedData;
    download.collectibleItemData = orin::storage::SaveFile::EncodeFile(onlyRead);
    std::string reason;
    EXPECT_EQ(DataManager::CheckDownloadedSaveData(download, &reason), DataManager::DownloadApplyResult::Applied)
        << reason;
    GameDataContainer swapped;
    swapped.autoSavedData = download.collectibleItemData;
    swapped.collectibleItemData = upload.data.autoSavedData;
    EXPECT_EQ(DataManager::CheckDownloadedSaveData(swapped), DataManager::DownloadApplyResult::DamagedPayload);

    ASSERT_EQ(DataManager::ApplyDownloadedSaveData(download), DataManager::DownloadApplyResult::Applied);
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_TRUE(memory().IsRead(20000100));
    // What this device read stays read, and goes into the file at the next save point.
    EXPECT_TRUE(memory().IsRead(10000100));
    EXPECT_TRUE(memory().dirty());
}

}  // namespace
}  // namespace vela::testing
