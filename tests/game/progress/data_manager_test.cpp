// The progress store's operations on a real save folder: what a first start
// reads, what reaches the disk at once and what only at a save point, and
// the rules of characters, events, collectibles, scene state and tickets.

#include <gtest/gtest.h>

#include "game/core/game_setting.h"
#include "game/progress/progress_notices.h"
#include "progress_test_support.h"

namespace vela::testing {
namespace {

using Notice = ProgressNotices::Notice;
using Kind = ProgressNotices::Kind;

using DataManagerTest = ProgressTest;

// Id() is 0 until the load has run. With no file to read, the load then sets the first node,
// 10000100, and chapter 1 follows from that id.
TEST_F(DataManagerTest, AFirstStartWithNoFilesReadsTheDefaults) {
    EXPECT_EQ(DataManager::Id(), 0) << "nothing is read before the load";
    Boot();
    EXPECT_EQ(DataManager::Id(), 10000100);
    EXPECT_EQ(DataManager::TimeLineChatID(), 10000100);
    EXPECT_EQ(DataManager::Chapter(), 1);
    EXPECT_EQ(DataManager::Route(), 4000);
    ASSERT_EQ(DataManager::CharacterList().size(), static_cast<std::size_t>(kCharacterCount));
    // Compares whole records, so a default that differs in one field is caught as well.
    for (const CharacterData& c : DataManager::CharacterList()) EXPECT_EQ(c, CharacterData{});
    EXPECT_EQ(DataManager::BackGroundImg(), "default");
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "");
    EXPECT_TRUE(DataManager::enableSaveGameData());
    EXPECT_FALSE(DataManager::GetEventContains(1));
    EXPECT_FALSE(DataManager::GetAchievementState(0));
    EXPECT_TRUE(DataManager::GetCharacterInfoAddList().empty());
    EXPECT_FALSE(Exists(DataManager::COLLECTABLE_ITEM_DATA)) << "a read writes nothing";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The same changes are made twice: first without a save point, where the restart loses them, then
// with one, where they come back.
TEST_F(DataManagerTest, PositionAndCharactersReachTheDiskOnlyAtASavePoint) {
    Boot();
    DataManager::Id(20000150);
    DataManager::Route(4002);
    DataManager::SetCharacterUnLock(3);
    DataManager::AdjustCharacterStat(3, 40);
    Restart();
    EXPECT_EQ(DataManager::Id(), 10000100) << "no save point was made";
    EXPECT_FALSE(DataManager::GetCharacterState(3));

    // Repeated in full, because the restart put the values in memory back to what the file holds.
    DataManager::Id(20000150);
    DataManager::Route(4002);
    DataManager::SetCharacterUnLock(3);
    DataManager::AdjustCharacterStat(3, 40);
    DataManager::BackGroundImg("bg_station_02");
    DataManager::SaveGameDataToAutoSavedGameData();
    Restart();
    EXPECT_EQ(DataManager::Id(), 20000150);
    // Never set directly here; setting the id raised it.
    EXPECT_EQ(DataManager::TimeLineChatID(), 20000150);
    EXPECT_EQ(DataManager::Chapter(), 2);
    EXPECT_EQ(DataManager::Route(), 4002);
    EXPECT_TRUE(DataManager::GetCharacterActivate(3));
    EXPECT_EQ(DataManager::GetCharacterStat(3), 40);
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_station_02");
}

// The mark is the highest id reached: after 30000200, going back to 20000100 moves the position
// and leaves the mark alone. The two are stored separately, so the higher mark survives a restart
// at the lower position.
TEST_F(DataManagerTest, IdRaisesTheTimelineMarkOnlyUpwards) {
    Boot();
    DataManager::Id(30000200);
    DataManager::Id(20000100);
    EXPECT_EQ(DataManager::Id(), 20000100);
    EXPECT_EQ(DataManager::TimeLineChatID(), 30000200);
    DataManager::SaveGameDataToAutoSavedGameData();
    Restart();
    EXPECT_EQ(DataManager::Id(), 20000100);
    EXPECT_EQ(DataManager::TimeLineChatID(), 30000200);
}

// Zero is a stored value here, not a missing key, and must still give a valid start node. The keys
// are written straight to the file before Boot, because the load is what reads them.
TEST_F(DataManagerTest, AStoredChatIdOfZeroLoadsAsTheFirstNode) {
    ASSERT_TRUE(saves().SetInt(DataManager::AUTO_SAVED_GAME_DATA, "ChatID", 0).ok());
    ASSERT_TRUE(saves().SetInt(DataManager::AUTO_SAVED_GAME_DATA, "TimeLineChatID", 0).ok());
    Boot();
    EXPECT_EQ(DataManager::Id(), 10000100);
    EXPECT_EQ(DataManager::TimeLineChatID(), 10000100);
}

// In these records the first value is the stat and the last the lock. The two stored records keep
// their places at the front, and the list is filled up behind them to the size of the table.
TEST_F(DataManagerTest, AStoredCharacterListShorterThanTheTableIsFilledUp) {
    ASSERT_TRUE(saves()
                    .SetRecords(DataManager::AUTO_SAVED_GAME_DATA, "CharactersData",
                                std::vector<CharacterData>{{55, true, false}, {7, true, true}})
                    .ok());
    Boot();
    ASSERT_EQ(DataManager::CharacterList().size(), static_cast<std::size_t>(kCharacterCount));
    EXPECT_EQ(DataManager::GetCharacterStat(0), 55);
    EXPECT_TRUE(DataManager::GetCharacterLock(1));
    DataManager::SetCharacterUnLock(11);
    EXPECT_TRUE(DataManager::GetCharacterActivate(11)) << "a character added by an update can be met";
}

// An adjustment ends between 0 and 100: 90 + 40 gives 100 and 3 - 8 gives 0. The last two cases
// use the limits of int: 100 + 2147483647 does not fit in an int, so a plain int sum clamped
// afterwards would not do. SetCharacterStat stores what it is given, 130 or -5, and character 4
// takes its value without having been unlocked.
TEST_F(DataManagerTest, StatAdjustmentsClampAndSetStatDoesNot) {
    Boot();
    DataManager::SetCharacterUnLock(2);
    struct Case {
        int start;
        int delta;
        int expected;
    };
    // The lowest int is written as a subtraction because 2147483648 without its sign does not fit
    // in an int.
    const Case cases[] = {{90, 40, 100}, {3, -8, 0}, {50, 7, 57}, {100, 2147483647, 100}, {0, -2147483647 - 1, 0}};
    for (const Case& c : cases) {
        DataManager::SetCharacterStat(2, c.start);
        DataManager::AdjustCharacterStat(2, c.delta);
        EXPECT_EQ(DataManager::GetCharacterStat(2), c.expected) << c.start << " + " << c.delta;
    }
    DataManager::SetCharacterStat(2, 130);
    EXPECT_EQ(DataManager::GetCharacterStat(2), 130);
    DataManager::SetCharacterStat(4, -5);
    EXPECT_EQ(DataManager::GetCharacterStat(4), -5);
}

// The notice carries the requested amount, not the effective one: 95 + 30 stops at 100, yet the
// notice says 30. The following -3 then counts from 100, which gives 97.
TEST_F(DataManagerTest, AStatChangePostsTheAmountAskedForOnlyForAnUnlockedCharacter) {
    Boot();
    // Taking the pending notices also empties the queue, so the comparison below sees just what
    // this test posts.
    ProgressNotices::Get().TakePending();
    DataManager::AdjustCharacterStat(5, 10);  // never met: no notice
    DataManager::SetCharacterUnLock(5);
    DataManager::SetCharacterStat(5, 95);
    DataManager::AdjustCharacterStat(5, 30);
    DataManager::AdjustCharacterStat(5, -3);
    DataManager::AdjustCharacterStat(99, 4);  // no such character
    const std::vector<Notice> expected = {{Kind::StatChanged, 5, 30}, {Kind::StatChanged, 5, -3}};
    EXPECT_EQ(ProgressNotices::Get().TakePending(), expected);
    EXPECT_EQ(DataManager::GetCharacterStat(5), 97);
}

TEST_F(DataManagerTest, CharacterOperationsOutsideTheListDoNothingAndAnswerDefaults) {
    Boot();
    // One below the first index, the first one past the end, and one far outside. Writes there
    // must not make the list grow, and reads answer 0 or false.
    for (int index : {-1, kCharacterCount, 1000}) {
        DataManager::SetCharacterStat(index, 50);
        DataManager::AdjustCharacterStat(index, 5);
        DataManager::SetCharacterState(index, true);
        DataManager::SetCharacterUnLock(index);
        EXPECT_EQ(DataManager::GetCharacterStat(index), 0);
        EXPECT_FALSE(DataManager::GetCharacterState(index));
        EXPECT_FALSE(DataManager::GetCharacterLock(index));
        EXPECT_FALSE(DataManager::GetCharacterActivate(index));
    }
    EXPECT_EQ(DataManager::CharacterList().size(), static_cast<std::size_t>(kCharacterCount));
}

// A character is active when met and not locked. Locking one that was never met reports an error
// and leaves the lock off.
TEST_F(DataManagerTest, LockingNeedsAMetCharacterAndResetKeepsWhoWasMet) {
    Boot();
    DataManager::SetCharacterLock(6);
    EXPECT_TRUE(Reported("Character:6 is not UnLocked!!!"));
    EXPECT_FALSE(DataManager::GetCharacterLock(6));

    DataManager::SetCharacterUnLock(6);
    DataManager::SetCharacterStat(6, 70);
    DataManager::SetCharacterLock(6);
    EXPECT_TRUE(DataManager::GetCharacterLock(6));
    EXPECT_TRUE(DataManager::GetCharacterState(6));
    // Still met but now locked, so no longer active.
    EXPECT_FALSE(DataManager::GetCharacterActivate(6));

    // Clears the stat and the lock, but not the record of having been met.
    DataManager::ResetCharactersStat();
    EXPECT_EQ(DataManager::GetCharacterStat(6), 0);
    EXPECT_FALSE(DataManager::GetCharacterLock(6));
    EXPECT_TRUE(DataManager::GetCharacterState(6)) << "meeting a character is not undone";

    // Setting the state directly can take a meeting back, which the reset does not do.
    DataManager::SetCharacterState(6, false);
    EXPECT_FALSE(DataManager::GetCharacterState(6));
}

TEST_F(DataManagerTest, TheAllUnlockSwitchOpensStatesButNotTheDisabledFlag) {
    Boot();
    // Nothing was unlocked before this, so the true answers below come from the switch alone.
    GameSetting::Instance().ROUTE_ALL_UNLOCK = true;
    EXPECT_TRUE(DataManager::GetAchievementState(3));
    EXPECT_TRUE(DataManager::GetAchievementHintState(3));
    EXPECT_TRUE(DataManager::GetHistoryState(3));
    EXPECT_TRUE(DataManager::GetHistoryHintState(3));
    EXPECT_TRUE(DataManager::GetRouteState(3));
    EXPECT_TRUE(DataManager::GetCharacterState(3));
    EXPECT_FALSE(DataManager::GetHistoryDisableState(3));
    EXPECT_FALSE(DataManager::GetCharacterActivate(3)) << "activation reads the record itself";
}

// Each event has a key of its own, made of "EventsData_" and its number, with the number as the
// value: event 3040 is stored as EventsData_3040 = 3040. Negative numbers work the same way.
TEST_F(DataManagerTest, EventsAreOnDiskAtOnceAndResetRemovesOnlyThem) {
    Boot();
    DataManager::SetEventContains(12);
    DataManager::SetEventContains(3040);
    DataManager::SetEventContains(-7);
    DataManager::SetBackgroundMusicHistory("bgm_rain");
    DataManager::SetCharacterInfoAddList(5);
    // A key the store knows nothing about, written to show that the reset neither deletes the file
    // nor clears it as a whole.
    ASSERT_TRUE(saves().SetInt(DataManager::AUTO_SAVED_GAME_DATA, "SomethingElse", 1).ok());
    Restart();  // no save point in between
    EXPECT_TRUE(DataManager::GetEventContains(12));
    EXPECT_TRUE(DataManager::GetEventContains(-7));
    EXPECT_EQ(saves().GetInt(DataManager::AUTO_SAVED_GAME_DATA, "EventsData_3040"), 3040);

    DataManager::UnsetEventContains(12);
    EXPECT_FALSE(DataManager::GetEventContains(12));
    DataManager::UnsetEventContains(12);  // absent: nothing happens

    // Events 3040 and -7 are still stored at this point, so the reset has something to remove.
    DataManager::ResetEventLog();
    std::vector<std::string> keys = saves().Keys(DataManager::AUTO_SAVED_GAME_DATA);
    for (const std::string& k : keys) EXPECT_EQ(k.find("EventsData_"), std::string::npos) << k;
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "bgm_rain");
    EXPECT_EQ(DataManager::GetCharacterInfoAddList(), std::vector<int>{5});
    EXPECT_TRUE(saves().KeyExists(DataManager::AUTO_SAVED_GAME_DATA, "SomethingElse"));
}

// The file's stat is taken before and after the second call; equal stats stand for a file that was
// not written again.
TEST_F(DataManagerTest, SettingAnEventThatIsThereWritesNothing) {
    Boot();
    DataManager::SetEventContains(44);
    orin::storage::FileStat before, after;
    ASSERT_TRUE(saves().store().Stat(DataManager::AUTO_SAVED_GAME_DATA, before).ok());
    DataManager::SetEventContains(44);
    ASSERT_TRUE(saves().store().Stat(DataManager::AUTO_SAVED_GAME_DATA, after).ok());
    EXPECT_EQ(before, after);
}

// The first unlock posts a notice and raises the updated flag; the repeat posts nothing. After the
// flag is lowered by hand, taking the achievement back neither raises it again nor posts a notice.
TEST_F(DataManagerTest, AnAchievementPostsOneNoticeOnItsFirstUnlock) {
    Boot();
    ProgressNotices::Get().TakePending();
    DataManager::SetAchievementState(4, true);
    DataManager::SetAchievementState(4, true);
    const std::vector<Notice> once = {{Kind::AchievementUnlocked, 4, 0}};
    EXPECT_EQ(ProgressNotices::Get().TakePending(), once);
    EXPECT_TRUE(DataManager::AchievementUpdated());
    DataManager::AchievementUpdated(false);

    DataManager::SetAchievementState(4, false);
    EXPECT_FALSE(DataManager::GetAchievementState(4));
    EXPECT_TRUE(ProgressNotices::Get().TakePending().empty());
    EXPECT_FALSE(DataManager::AchievementUpdated());
}

// Setting the sink delivers the waiting notice at once, which is why one has been shown before
// anything new happens. Later notices go to the sink directly and leave the queue empty.
TEST_F(DataManagerTest, NoticesWaitForTheBannerAndThenGoStraightThrough) {
    Boot();
    DataManager::SetAchievementState(1, true);
    std::vector<Notice> shown;
    ProgressNotices::Get().SetSink([&](const Notice& n) { shown.push_back(n); });
    EXPECT_EQ(shown.size(), 1u);
    // Unlocking posts no notice itself, so two are shown and not three. It is needed all the same,
    // as a stat change of a character not yet met would post nothing.
    DataManager::SetCharacterUnLock(0);
    DataManager::AdjustCharacterStat(0, 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (Notice{Kind::StatChanged, 0, 2}));
    EXPECT_TRUE(ProgressNotices::Get().pending().empty());
}

// The key names are part of the save format, so renaming one would lose what players have stored.
// They are not uniform: RouteDataUpdate lacks the final d of HistoryDataUpdated.
TEST_F(DataManagerTest, CollectibleFlagsAreStoredUnderTheirKeysAtOnce) {
    Boot();
    DataManager::SetHistoryState(7, true);
    DataManager::SetHistoryState(7, true);
    // Lowered between the two unlocks, so that the flag read after the restart can only come from
    // the unlock of 8.
    DataManager::HistoryUpdated(false);
    DataManager::SetHistoryState(8, true);
    DataManager::SetAchievementHintState(1, true);
    DataManager::SetHistoryHintState(2, true);
    DataManager::SetHistoryDisableState(3, true);
    DataManager::SetRouteState(4, true);
    DataManager::RouteUpdated(true);
    Restart();
    const std::string_view file = DataManager::COLLECTABLE_ITEM_DATA;
    EXPECT_TRUE(saves().GetBool(file, "History_7_State"));
    EXPECT_TRUE(saves().GetBool(file, "History_8_State"));
    EXPECT_TRUE(saves().GetBool(file, "HistoryDataUpdated")) << "raised again by the first unlock of 8";
    EXPECT_TRUE(saves().GetBool(file, "AchievementHint_1_State"));
    EXPECT_TRUE(saves().GetBool(file, "HistoryHint_2_State"));
    EXPECT_TRUE(saves().GetBool(file, "HistoryDisable_3_State"));
    EXPECT_TRUE(saves().GetBool(file, "Route_4_State"));
    EXPECT_TRUE(saves().GetBool(file, "RouteDataUpdate"));
    EXPECT_TRUE(DataManager::GetHistoryDisableState(3));
    EXPECT_FALSE(DataManager::GetRouteState(5));
    // Setting a hint does not count as an achievement update.
    EXPECT_FALSE(DataManager::AchievementUpdated());
}

// A missing key and a stored empty name give different answers: "default" for the first,
// "bg_default_00" for the second. The setter writes at once, as the last name survives a restart
// without a save point.
TEST_F(DataManagerTest, BackgroundPictureReadsDefaultWhenMissingAndTheBuiltInWhenEmpty) {
    Boot();
    EXPECT_EQ(DataManager::BackGroundImg(), "default");
    DataManager::BackGroundImg("");
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_default_00");
    DataManager::BackGroundImg("bg_cafe_01");
    Restart();
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_cafe_01");
}

// Before the first save the key is missing and the getter answers "default", while the name held
// in memory is already "bg_default_00". The save point writes the one in memory, so the key exists
// from then on.
TEST_F(DataManagerTest, TheSavePointWritesThePictureHeldInMemory) {
    Boot();
    DataManager::SaveGameDataToAutoSavedGameData();
    EXPECT_EQ(saves().GetString(DataManager::AUTO_SAVED_GAME_DATA, "BackGroundImg"), "bg_default_00");
}

// The numbers keep the order of their first addition, and the second 30 changes nothing. The list
// survives the restart without a save point.
TEST_F(DataManagerTest, CharacterInformationListAddsEachNumberOnce) {
    Boot();
    DataManager::SetCharacterInfoAddList(30);
    DataManager::SetCharacterInfoAddList(12);
    DataManager::SetCharacterInfoAddList(30);
    Restart();
    EXPECT_EQ(DataManager::GetCharacterInfoAddList(), (std::vector<int>{30, 12}));
}

// 20 + 15 gives 35, and taking 50 away stops at 0. The 40 added next counts from that 0 and not
// from -15, so the result is 40 and not 25.
TEST_F(DataManagerTest, TicketsDefaultToTheSettingAndNeverGoBelowZero) {
    Boot();
    EXPECT_EQ(DataManager::GetTicketAmount(), 20);
    DataManager::AdjustTicketAmount(15);
    EXPECT_EQ(DataManager::GetTicketAmount(), 35);
    DataManager::AdjustTicketAmount(-50);
    EXPECT_EQ(DataManager::GetTicketAmount(), 0);
    DataManager::AdjustTicketAmount(40);
    DataManager::TicketManagingAgreementState(true);
    Start();  // committed at once: no save point needed
    EXPECT_EQ(DataManager::GetTicketAmount(), 40);
    EXPECT_TRUE(DataManager::TicketManagingAgreementState());
}

// The first adjustment starts from the default although no amount has been stored yet: 33 - 3
// gives 30.
TEST_F(DataManagerTest, TheTicketDefaultComesFromTheSettingTable) {
    // Loaded ahead of Boot, so the setting is in place before the amount is first read.
    LoadSettings({{"USER_TICKET_DEFAULT_AMOUNT", 33, 0.0f}});
    Boot();
    EXPECT_EQ(DataManager::GetTicketAmount(), 33);
    DataManager::AdjustTicketAmount(-3);
    EXPECT_EQ(DataManager::GetTicketAmount(), 30);
}

}  // namespace
}  // namespace vela::testing
