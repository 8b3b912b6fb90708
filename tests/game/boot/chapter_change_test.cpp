// Chapter changes during play (through a node and through ResetChatDataPoc),
// stored positions the tables do not have, the return to the title after a
// language change, and the death screen's way out and back.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boot_fixture.h"
#include "engine/ui/text.h"
#include "game/content/table.h"
#include "game/content/table_parser.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/progress/progress_alerts.h"
#include "game/ui/popup_message_utility.h"
#include "game/ui/transition_component.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::boot_test {
namespace {

// Reads through stream buffer iterators in binary mode, so each byte arrives unchanged and two
// results can be compared directly. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts exact matches of a whole step name. The cast narrows the signed count to int, so the
// tests can compare it with plain numbers.
int CountOf(const std::vector<std::string>& steps, std::string_view step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

class ChapterTest : public BootTest {
protected:
    // The step log keeps one entry for each finished load. The tests therefore note this count
    // before they trigger a move and wait for it to grow, rather than look for the entry itself,
    // which the boot has already left there.
    int ChapterLoads() const { return CountOf(App()->bootSteps(), "ChapterLoaded"); }
    // Steps until one more chapter load has ended and the screen is uncovered.
    bool NextChapterShown(int loadsBefore) {
        // Both halves are needed: the game screen may still be up when the move is asked for, so
        // InGame() alone could be true before the load began. loadsBefore must be read before the
        // call that starts the move.
        return StepUntil([this, loadsBefore] { return ChapterLoads() > loadsBefore && InGame(); }, 10.0);
    }
    // The chapter is the node id divided by CHAPTER_DIGIT_VAR as whole numbers, so 20000100
    // belongs to chapter 2. An empty log passes too, so a test that needs lines has to check for
    // them separately.
    bool LogOnlyOfChapter(int chapter) const {
        const auto& log = Chat()->m_SaveChatDataList;
        return std::all_of(log.begin(), log.end(),
                           [chapter](const SavedChatData& e) { return e.id / Define::CHAPTER_DIGIT_VAR == chapter; });
    }
    // Adds table rows compiled from CSV, as the debug tools' test chapter does.
    void AddRows(TableKind kind, std::string_view csv) {
        // Compile errors are added as non-fatal failures, so each diagnostic is printed and the
        // test goes on to parse whatever bytes came out.
        const tool::CompileResult compiled = tool::CompileTable(kind, csv, "test.csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(kind, TableBuffer::Own(compiled.bytes), "Test.bytes");
    }
    // Chapter 1's lines in the chat tab, by their text.
    bool ChatShows(std::string_view line) const {
        // Compares the whole text of each label and stops at the first match. Lines appear as the
        // walk reaches them, so callers that expect one wait with StepUntil.
        for (orin::ui::Text* text : Chat()->gameObject()->GetComponentsInChildren<orin::ui::Text>()) {
            if (text->text() == line) return true;
        }
        return false;
    }
};

// Two chapter changes in a row: the jump from 1 to 4 is asked for by the test, the one from 4 to 2
// comes from the story's own next node. After both, one walk with a fresh log must be left.
TEST_F(ChapterTest, ThroughANodeAndThroughResetChatDataPoc) {
    ASSERT_TRUE(BootToGame()) << Errors();
    // The walk is busy in chapter 1 when the jump comes.
    Seconds(1.0);
    // Taken before the jump, since the wait below compares against it.
    int loads = ChapterLoads();
    App()->ResetChatDataPoc(40004000);
    ASSERT_TRUE(StepUntil([this, loads] { return ChapterLoads() > loads; }, 5.0)) << Errors();
    // Counted again so that the next wait is for chapter 2's load and is not satisfied by the one
    // that just ended.
    loads = ChapterLoads();
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(40004000));
    EXPECT_FALSE(Table::Get().ChatData.ContainsKey(10000100)) << "the old chapter's tables are emptied";

    // 40004000 leads on to 20000100: the story hands over by itself.
    ASSERT_TRUE(NextChapterShown(loads)) << Errors();
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(20000100));
    EXPECT_FALSE(Table::Get().ChatData.ContainsKey(40004000));
    // Reaching the second node shows that the walk moves on in the new chapter and did not stop
    // after its first line.
    ASSERT_TRUE(StepUntil([this] { return DataManager::Id() == 20000200; }, 5.0)) << Errors();
    // Time for a walk left over from chapter 1 or 4 to add a line, which the log check would then
    // find.
    Seconds(2.0);
    // No walk of an earlier chapter went on beside the new one.
    EXPECT_TRUE(LogOnlyOfChapter(2));
    // Checked as well because LogOnlyOfChapter accepts an empty log, and front() needs an entry.
    EXPECT_FALSE(Chat()->m_SaveChatDataList.empty());
    EXPECT_EQ(Chat()->m_SaveChatDataList.front().id, 20000100);
}

// The progress is changed behind the running game's back: chapter 1 is on screen while the store
// already says 20000100. The move must follow the store and not the walk in progress.
TEST_F(ChapterTest, MoveAfterACloudLoadRestartsOnTheLoadedProgress) {
    ASSERT_TRUE(BootToGame()) << Errors();
    Seconds(1.0);
    // What the settings screen does once the game data came from the server:
    // the store is reloaded from its file, then the move from the title.
    DataManager::Id(20000100);
    // Saving first puts 20000100 into the file, so the load that follows brings back that position
    // and not the one of an earlier save.
    DataManager::SaveGameDataToAutoSavedGameData();
    DataManager::LoadGameDataFromAutoSavedGameData();
    const int loads = ChapterLoads();
    App()->SceneManager().BeginMoveTitleSceneToGameScene();
    // Checked with no frame in between: input is off as soon as the move begins.
    EXPECT_FALSE(Game()->interactable());
    ASSERT_TRUE(NextChapterShown(loads)) << Errors();
    Seconds(2.0);
    EXPECT_EQ(DataManager::Chapter(), 2);
    EXPECT_TRUE(LogOnlyOfChapter(2));
    EXPECT_FALSE(HasError("Table.ChatData")) << Errors();
}

// A jump to a chapter that does not exist must leave position, tables and walk as they were, both
// in plain play and when the screen is already covered for the move.
TEST_F(ChapterTest, ChapterWithoutTablesIsReportedAndDropped) {
    ASSERT_TRUE(BootToGame()) << Errors();
    const int loads = ChapterLoads();
    // Compared right after the refused jump, before time passes, because the running walk moves
    // the position on by itself.
    const int id = DataManager::Id();
    // 170000100 is a node id of chapter 17, and the error names that chapter number.
    App()->ResetChatDataPoc(170000100);
    EXPECT_TRUE(HasError("17 챕터는 없습니다.")) << Errors();
    EXPECT_EQ(DataManager::Id(), id);
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(10000100));
    // A load that was merely delayed would show up in the count within these two seconds.
    Seconds(2.0);
    EXPECT_EQ(ChapterLoads(), loads);
    EXPECT_TRUE(Game()->interactable());
    EXPECT_TRUE(Chat()->IsRunningOn()) << "the current chapter keeps running";

    // A jump asked for under a fade-out leaves the screen uncovered again.
    TransitionComponent::Get().FadeOut(0, 1.0f);
    Game()->SetInteractable(false);
    // Slightly longer than the 1.0 given to the fade-out, so the cover is complete before the jump
    // is asked for.
    Seconds(1.1);
    ASSERT_TRUE(Covered());
    // Leaves just the second jump's errors in the list and in the failure output.
    errors.clear();
    App()->ResetChatDataPoc(180000000);
    EXPECT_TRUE(HasError("18 챕터는 없습니다.")) << Errors();
    // Input comes back within the call itself, while the cover still needs the following 1.1
    // seconds to go.
    EXPECT_TRUE(Game()->interactable());
    Seconds(1.1);
    EXPECT_FALSE(Covered());
}

// The argument 99 is the bare chapter number, not a node id. It is refused until the tables hold
// rows for that chapter, and then starts at 990000100.
TEST_F(ChapterTest, ChapterNinetyNineNeedsTheTestChapter) {
    ASSERT_TRUE(BootToGame()) << Errors();
    App()->ResetChatDataPoc(99);
    EXPECT_TRUE(HasError("99 챕터는 없습니다.")) << Errors();
    // The refused jump has not touched the position, so the rows added next meet a game still in
    // chapter 1.
    EXPECT_EQ(DataManager::Chapter(), 1);

    // The debug tools put a generated chapter 99 into the tables.
    AddRows(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "990000100,0,1,12,403,0,990000200,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "990000200,0,1,12,403,0,,0,0,,0,0,,0,0,,0,0,,0.5\n");
    // The text rows use the same two numbers as the nodes above, which ties each line of chat to
    // its node.
    AddRows(TableKind::ChatLanguage,
            "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
            "990000100,,시험,Test one,Test one,テスト一,a,b,c,d,e,f,g,h,i,j\n"
            "990000200,,시험 둘,Test two,Test two,テスト二,a,b,c,d,e,f,g,h,i,j\n");
    // Read after the refused jump and before the accepted one, so the wait covers the second call
    // alone.
    const int loads = ChapterLoads();
    App()->ResetChatDataPoc(99);
    ASSERT_TRUE(NextChapterShown(loads)) << Errors();
    EXPECT_EQ(DataManager::Chapter(), 99);
    // Other jumps empty the tables before loading. These rows exist in memory and in no content
    // file, so emptying them here would lose them for good.
    EXPECT_TRUE(Table::Get().ChatData.ContainsKey(990000100)) << "the test chapter is not cleared away";
    // The second row has an empty nextIndices, so the story ends there and the position stays at
    // 990000200 for the wait to see.
    ASSERT_TRUE(StepUntil([] { return DataManager::Id() == 990000200; }, 5.0)) << Errors();
    EXPECT_TRUE(LogOnlyOfChapter(99));
}

// A position as found in the save, and the node at which the story is expected to begin instead.
struct StoredPosition {
    int stored;
    int startsAt;
};

// Adds the parameter through WithParamInterface because the fixture already inherits the test base
// class; TestWithParam would bring in a second one.
class StoredPositionTest : public ChapterTest, public ::testing::WithParamInterface<StoredPosition> {};

// The bad position is put in the save before the title is tapped, so entering the game is the
// first thing that has to cope with it.
TEST_P(StoredPositionTest, FallsBackWhenTheTablesDoNotHaveIt) {
    const StoredPosition c = GetParam();
    LoadScene();
    DataManager::Id(c.stored);
    DataManager::SaveGameDataToAutoSavedGameData();
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
    // The title leaves the stored position alone; the replacement is made on the way into the
    // game.
    EXPECT_EQ(DataManager::Id(), c.stored);
    TapTitle();
    // Waits for a first log entry as well, since front() is read below.
    ASSERT_TRUE(StepUntil([this] { return InGame() && Chat() && !Chat()->m_SaveChatDataList.empty(); }, 15.0))
        << Errors();
    EXPECT_TRUE(HasError("the story cannot start there")) << Errors();
    EXPECT_EQ(Chat()->m_SaveChatDataList.front().id, c.startsAt);
    EXPECT_EQ(DataManager::Chapter(), c.startsAt / Define::CHAPTER_DIGIT_VAR);
}

// The two cases fall back to different depths. 170000100 has no chapter to stay in and starts in
// chapter 1, whereas 40009999 has an existing chapter 4 and stays in it, at 40000100.
INSTANTIATE_TEST_SUITE_P(Positions, StoredPositionTest,
                         ::testing::Values(StoredPosition{170000100, 10000100},  // a chapter the game does not have
                                           StoredPosition{40009999, 40000100}),  // a node its chapter lacks
                         [](const ::testing::TestParamInfo<StoredPosition>& p) {
                             // GoogleTest allows letters, digits and underscores in a parameter
                             // name, and the names must be unique. The stored id gives both.
                             return "Stored" + std::to_string(p.param.stored);
                         });

// A chapter the game has whose tables cannot be read: nothing the player has
// reached may be written over by a start somewhere else.
struct UnreadableChapter {
    const char* name;
    // Must lie in the chapter whose table damage() spoils, as 40000300 does with ChatData4.bytes;
    // otherwise the start would not meet the damage.
    int stored;
    // Called with the root of the copied content, so it may delete and overwrite files freely.
    std::function<void(const std::filesystem::path& data)> damage;
};

class UnreadableChapterTest : public ChapterTest, public ::testing::WithParamInterface<UnreadableChapter> {
protected:
    // Runs after an early return from a failed ASSERT too, so the copy does not stay behind.
    ~UnreadableChapterTest() override { std::filesystem::remove_all(m_data); }
    // The sample game's compiled content, copied so that it can be damaged.
    std::string DamagedData(const UnreadableChapter& c) {
        // A sibling of the save folder, not a folder inside it, so the content copy and the saves
        // do not mix.
        m_data = saveDir.string() + "_data";
        // The recursive copy has no overwrite option and would throw on files left by an earlier
        // run.
        std::filesystem::remove_all(m_data);
        std::filesystem::copy(SampleData(), m_data, std::filesystem::copy_options::recursive);
        c.damage(m_data);
        return m_data.string();
    }

private:
    std::filesystem::path m_data;
};

// Contrast with StoredPositionTest: there the node does not exist and a fallback is right, here
// the chapter exists and its progress is worth keeping. The start is tried twice, then the game is
// left, and the save file must be the same byte for byte.
TEST_P(UnreadableChapterTest, KeepsTheStoredProgressSavesNothingAndStaysAtTheTitle) {
    const UnreadableChapter c = GetParam();
    BootOptions options;
    options.dataDir = DamagedData(c);
    options.deviceLanguage = "en_US.UTF-8";
    LoadScene(options);
    DataManager::Id(c.stored);
    DataManager::SaveGameDataToAutoSavedGameData();
    // Two earlier entries, for example 40000200 and 40000250 for a stored 40000300, so that losing
    // the log would change the file as well as losing the position.
    std::vector<SavedChatData> log = {SavedChatData(c.stored - 100, false), SavedChatData(c.stored - 50, true)};
    DataManager::SaveChatData(log);
    // Taken after both the position and the log are saved, as the reference for the comparison at
    // the end.
    const auto stored = ReadFileBytes((saveDir / "AutoSavedGameData.bytes").string());
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();

    // The second round shows that a failed start leaves the title usable and that the player is
    // told again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Without this the second wait would be satisfied at once by the first round's error.
        errors.clear();
        TapTitle();
        ASSERT_TRUE(StepUntil([this] { return HasError("could not be read"); }, 10.0)) << Errors();
        // The error comes before the way back to the title is finished, so the checks below wait
        // until the cover is gone and no fade runs.
        ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable() && !Covered() && FadeIdle(); }, 10.0))
            << Errors();
        EXPECT_FALSE(Game() && Game()->gameObject()->activeInHierarchy()) << "the game screen is not shown";
        EXPECT_EQ(DataManager::Id(), c.stored);
        // This message belongs to the fallback, which would replace the stored position.
        EXPECT_FALSE(HasError("the story cannot start there")) << Errors();
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        ASSERT_NE(box, nullptr) << "the player is told";
        const std::string told(StringTable::Get().Lang(9002).content);
        // The expected text depends on the content: the string table's entry 9002 if it has one,
        // otherwise the built-in text.
        EXPECT_EQ(box->mainText->text(),
                  told.empty() ? ProgressAlerts::FallbackText(ProgressAlerts::Alert::StoryUnreadable) : told);
        EXPECT_FALSE(box->mainText->text().empty());
        // Closed so that the next round finds a box of its own and not this one.
        box->Dispose();
    }
    // Leaving the game now (focus loss, quit) saves over nothing.
    world.input().PushFocus(false);
    // The focus event is handled as frames run, so they must pass before the file is read.
    Frames(2);
    DataManager::TryToSaveUserGameData();
    EXPECT_EQ(ReadFileBytes((saveDir / "AutoSavedGameData.bytes").string()), stored);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, UnreadableChapterTest,
    ::testing::Values(
        UnreadableChapter{"NodeTableMissing", 40000300,
                          [](const std::filesystem::path& data) { std::filesystem::remove(data / "ChatData4.bytes"); }},
        UnreadableChapter{"NodeTableGarbage", 40000300,
                          [](const std::filesystem::path& data) {
                              // Removed and written anew: the file is there and can be opened, but
                              // its 300 braces are not a table.
                              std::filesystem::remove(data / "ChatData4.bytes");
                              std::ofstream((data / "ChatData4.bytes").string(), std::ios::binary)
                                  << std::string(300, '{');
                          }},
        UnreadableChapter{"LanguageTableMissingToo", 40000300,
                          [](const std::filesystem::path& data) {
                              std::filesystem::remove(data / "ChatData4.bytes");
                              std::filesystem::remove(data / "LanguageKOR.bytes");
                          }},
        UnreadableChapter{"NodeTableCutShort", 50000200,
                          [](const std::filesystem::path& data) {
                              // Keeps the first 40 bytes, so the file starts like a real table and
                              // ends too early. The stored position is in chapter 5 to match.
                              std::filesystem::resize_file(data / "ChatData5.bytes", 40);
                          }}),
    [](const ::testing::TestParamInfo<UnreadableChapter>& p) { return std::string(p.param.name); });

// Follows one language change from the game screen to the title and back. The title must already
// be in English when the cover starts to lift, and the chat once the chapter is read again.
TEST_F(ChapterTest, ReturnToTitleAfterALanguageChangeShowsTheNewLanguage) {
    ASSERT_TRUE(BootToGame()) << Errors();
    ASSERT_EQ(Title()->continueText->text(), "タップして続ける");
    ASSERT_TRUE(StepUntil([this] { return ChatShows("こんにちは"); }, 5.0));
    // Set while the game is running; the labels are checked after the move to the title.
    DataManager::LanguageSetting(Languages::ENG);
    App()->SceneManager().MoveToTitleScene();
    EXPECT_FALSE(Game()->interactable()) << "no taps while the screen covers";

    // Covered: the game screen goes, the title shows its lines in English
    // before the fade-in has uncovered it.
    ASSERT_TRUE(StepUntil(
        [] {
            // The kit is looked up on each step and may not be found, so the null check comes
            // before the state is read.
            auto* kit = orin::transition::TransitionKit::Find();
            return kit && kit->state() == orin::transition::TransitionState::FadingIn;
        },
        3.0));
    EXPECT_TRUE(Covered());
    // The swap of screens is already done at this point, with the cover still up, so the player
    // does not see it.
    EXPECT_FALSE(Game()->gameObject()->activeSelf());
    EXPECT_EQ(Title()->continueText->text(), "Tap to continue");
    EXPECT_FALSE(Title()->interactable());
    EXPECT_EQ(world.RoutineCount(), 0u) << "the walk stopped with the game screen";

    // Taps are accepted again later than the text changes, once the fade-in has uncovered the
    // title.
    ASSERT_TRUE(StepUntil([this] { return Title()->interactable(); }, 3.0));
    EXPECT_FALSE(Covered());
    EXPECT_EQ(CountOf(App()->bootSteps(), "SetCompleteAndReStart"), 1);

    const int loads = ChapterLoads();
    TapTitle();
    ASSERT_TRUE(NextChapterShown(loads)) << Errors();
    // One for the boot and one for this return. Without the second the chat would keep the lines
    // read in Japanese.
    EXPECT_EQ(CountOf(App()->bootSteps(), "DoChapterLoad"), 2) << "the chapter tables are read again";
    ASSERT_TRUE(StepUntil([this] { return ChatShows("Hello"); }, 5.0));
    // The line of the old language must be gone and not merely joined by the new one.
    EXPECT_FALSE(ChatShows("こんにちは"));
}

// The death happens in chapter 4 and the story resumes in chapter 1, so the way back needs a
// chapter load. DeathWithinTheChapterRestartsWithoutALoad covers the other case.
TEST_F(ChapterTest, DeathScreenAndBackIntoTheChat) {
    ASSERT_TRUE(BootToGame()) << Errors();
    int loads = ChapterLoads();
    // 40006200 ends in a death (End 620, whose reset node is 10000100).
    App()->ResetChatDataPoc(40006200);
    GameUIComponent* game = Game();
    ASSERT_TRUE(StepUntil([game] { return game->deathUIComponent->IsShown(); }, 5.0)) << Errors();
    EXPECT_TRUE(Covered()) << "filled under the cover";
    ASSERT_TRUE(StepUntil([this] { return !Covered() && FadeIdle(); }, 3.0));
    // The position is already the reset node while the death screen is showing, before the player
    // goes back.
    EXPECT_EQ(DataManager::Id(), 10000100);

    // Counted again because the jump to chapter 4 was itself a load.
    loads = ChapterLoads();
    App()->MoveDeathToGameScene();
    // The reset node is in chapter 1: its tables are loaded before the chat restarts.
    ASSERT_TRUE(NextChapterShown(loads)) << Errors();
    EXPECT_FALSE(game->deathUIComponent->IsShown());
    EXPECT_TRUE(game->interactable());
    ASSERT_TRUE(StepUntil([this] { return !Chat()->m_SaveChatDataList.empty(); }, 5.0));
    EXPECT_EQ(Chat()->m_SaveChatDataList.front().id, 10000100) << "the log starts empty after a death";
}

// The same death 620, but asked for directly while chapter 1 is loaded. Its reset node 10000100 is
// in that chapter, so the chat restarts on the tables it has.
TEST_F(ChapterTest, DeathWithinTheChapterRestartsWithoutALoad) {
    ASSERT_TRUE(BootToGame()) << Errors();
    GameUIComponent* game = Game();
    App()->MoveToDeathScene(620);
    ASSERT_TRUE(StepUntil([this, game] { return game->deathUIComponent->IsShown() && !Covered() && FadeIdle(); }, 5.0));
    // Taken once the death screen is up, so that a load on the way back would be the one
    // difference.
    const int loads = ChapterLoads();
    App()->MoveDeathToGameScene();
    ASSERT_TRUE(StepUntil([game] { return !game->deathUIComponent->IsShown(); }, 3.0));
    // The death screen goes while the screen is still covered, so being back in the game needs a
    // wait of its own.
    ASSERT_TRUE(StepUntil([this] { return InGame(); }, 3.0)) << "uncovered again";
    EXPECT_EQ(ChapterLoads(), loads);
    EXPECT_TRUE(Chat()->IsRunningOn());
}

}  // namespace
}  // namespace vela::boot_test
