// The saved chat log: written at save points, trimmed of the node that is
// resumed, dropped when it mixes chapters, heights kept exactly.

#include <gtest/gtest.h>

#include "progress_test_support.h"

namespace vela::testing {
namespace {

using ChatLogTest = ProgressTest;

// Gives a braced list the vector type, so the same notation works in the case table and as an
// argument of SaveChatData. Log({}) is an empty list, which is not the same as the absent one
// passed as nullptr.
std::vector<SavedChatData> Log(std::initializer_list<SavedChatData> entries) { return entries; }

// The constructor takes no height, so it is set afterwards.
SavedChatData Entry(int id, float height, bool name = false) {
    SavedChatData e(id, name);
    e.height = height;
    return e;
}

// Unset means 0.0f, and the comparison covers id, height and name flag.
TEST_F(ChatLogTest, TheConstructorsLeaveTheHeightUnset) {
    EXPECT_EQ(SavedChatData(), Entry(0, 0.0f, false));
    EXPECT_EQ(SavedChatData(20000300, true), Entry(20000300, 0.0f, true));
}

// Trimming works from the end and stops at the first entry with another id. With 20000130 current,
// both trailing 20000130 entries go and 20000110 stays. With 20000100 current, a log ending in
// 20000120 keeps its earlier 20000100 entry. An id's leading digit is its chapter, so 10000900
// does not belong in a log of chapter 2.
TEST_F(ChatLogTest, LoadingTrimsTheResumedNodeAndKeepsOneChapterOnly) {
    struct Case {
        const char* name;
        int currentId;
        std::vector<SavedChatData> stored;
        std::vector<SavedChatData> loaded;
    };
    const Case cases[] = {
        {"saved mid-node: its name and content entries both go", 20000130,
         Log({Entry(20000100, 120.5f), Entry(20000110, 0.0f), Entry(20000130, 64.0f, true),
              Entry(20000130, 220.25f)}),
         Log({Entry(20000100, 120.5f), Entry(20000110, 0.0f)})},
        {"only the trailing entries of the current node go", 20000100,
         Log({Entry(20000100, 50.0f), Entry(20000120, 60.0f)}),
         Log({Entry(20000100, 50.0f), Entry(20000120, 60.0f)})},
        {"a log of chapter 2 comes back empty in chapter 3", 30000100,
         Log({Entry(20000100, 50.0f), Entry(20000120, 60.0f)}), Log({})},
        {"one entry of another chapter empties the log", 20000500,
         Log({Entry(20000100, 1.0f), Entry(10000900, 2.0f), Entry(20000120, 3.0f)}), Log({})},
        {"a log of only the current node is empty", 20000100,
         Log({Entry(20000100, 40.0f, true), Entry(20000100, 80.0f)}), Log({})},
        {"an empty log stays empty", 20000100, Log({}), Log({})},
    };
    for (const Case& c : cases) {
        Boot();
        DataManager::SaveChatData(c.stored);
        // Set after the log was saved: the trimming goes by the id that is current when the log is
        // loaded.
        DataManager::Id(c.currentId);
        std::vector<SavedChatData> loaded = {Entry(1, 1.0f)};  // replaced, not appended to
        DataManager::LoadChatData(loaded);
        EXPECT_EQ(loaded, c.loaded) << c.name;
    }
}

TEST_F(ChatLogTest, NoFileMeansAnEmptyLogAndAnAbsentListWritesNothing) {
    Boot();
    // Filled beforehand, so an empty result shows that the load cleared the list.
    std::vector<SavedChatData> loaded = {Entry(1, 1.0f)};
    DataManager::LoadChatData(loaded);
    EXPECT_TRUE(loaded.empty());
    DataManager::SaveChatData(nullptr);
    EXPECT_FALSE(Exists(DataManager::AUTO_SAVED_GAME_DATA));
}

TEST_F(ChatLogTest, AFocusLossSaveWritesTheChatPlayersLogAfterThePosition) {
    Boot();
    std::vector<SavedChatData> live;
    // The heights are multiples of 31.75 up to 254, which a float holds exactly, so the comparison
    // can be strict. The ids run from 10000100 to 10002099, below the current id 10002500, so
    // loading trims nothing.
    for (int i = 0; i < 2000; ++i) live.push_back(Entry(10000100 + i, static_cast<float>(i % 9) * 31.75f, i % 4 == 0));
    // The source hands out a pointer to the live list, which therefore has to exist for as long as
    // a save may ask for it.
    DataManager::SetChatLogSource([&] { return &live; });
    DataManager::Id(10002500);
    DataManager::TryToSaveUserGameData();
    Restart();
    EXPECT_EQ(DataManager::Id(), 10002500);
    std::vector<SavedChatData> loaded;
    DataManager::LoadChatData(loaded);
    EXPECT_EQ(loaded, live) << "heights and name flags read back exactly";

    // The backup was rotated before the log was written: .bak1 holds the
    // position of this save and the log of the one before.
    EXPECT_TRUE(saves()
                    .GetRecords<SavedChatData>(DataManager::BackupFileName(DataManager::AUTO_SAVED_GAME_DATA, 1),
                                               "ChatDataList")
                    .empty());
}

TEST_F(ChatLogTest, WithoutAChatPlayerTheFocusLossSaveKeepsTheStoredLog) {
    Boot();
    DataManager::SaveChatData(Log({Entry(10000100, 10.0f), Entry(10000200, 20.0f)}));
    // Same chapter as the log but not an id in it, so the load has no reason to drop either entry.
    DataManager::Id(10000300);
    DataManager::TryToSaveUserGameData();
    std::vector<SavedChatData> loaded;
    DataManager::LoadChatData(loaded);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(ChatLogTest, EmptyingTheLogKeepsTheRestOfTheFile) {
    Boot();
    DataManager::SaveChatData(Log({Entry(10000100, 10.0f)}));
    // The event is stored in the same file as the log and shows whether emptying the log disturbs
    // its neighbours.
    DataManager::SetEventContains(5);
    DataManager::SaveChatDataWithEmptyData();
    std::vector<SavedChatData> loaded;
    DataManager::LoadChatData(loaded);
    EXPECT_TRUE(loaded.empty());
    // Emptying stores an empty list under the key and does not remove the key.
    EXPECT_TRUE(saves().KeyExists(DataManager::AUTO_SAVED_GAME_DATA, "ChatDataList"));
    EXPECT_TRUE(DataManager::GetEventContains(5));
    DataManager::SaveChatData(Log({Entry(10000100, 10.0f)}));
    DataManager::ResetSaveData();
    DataManager::LoadChatData(loaded);
    EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace vela::testing
