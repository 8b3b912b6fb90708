// The generated test chapter: its node sequence, a full run on the scratch
// save folder, and every way back out, each leaving the player's own save
// folder byte for byte as it was.

#include <set>
#include <string>

#include "debug_fixture.h"
#include "engine/core/game_object.h"
#include "game/content/table.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/debug/test_data_set.h"
#include "game/localisation/string_table.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/outcomes/outcome_panel.h"
#include "game/progress/opiton_setting_with_playing.h"
#include "game/progress/option_setting.h"
#include "game/progress/user_game_data_storage.h"
#include "game/ui/popup_message.h"
#include "game/ui/popup_message_utility.h"

namespace vela::debug_test {
namespace {

using Step = TestDataSet::Step;

// Checks the generated chapter's data on its own, then plays the chapter in the booted game.
// StartTestChapter stores some player progress, copies the save folder's bytes and jumps to
// chapter 99, during which the progress store works on a scratch folder. The tests leave the
// chapter by restart, route, node jump, quit or title, and ExpectRealFolderBack compares folder
// and memory with what was noted at the start. That comparison means something only if the
// progress was written out before the bytes were copied.
TEST(TestDataSetTest, TheChapterWalksItsNodesInOrderAndLoopsBack) {
    orin::World world;
    world.MakeCurrent();
    // What the loaded chapter held goes.
    ChatData old;
    old.num = 10000100;
    Table::Get().ChatData.TryAdd(old);

    const struct Expected {
        Step step;
        NodeType type;
        Command command;
        Parameter parameter;
        const char* value;
        float delay;
    } expected[] = {
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::SnapToTop, NodeType::Blank, Command::SnapToTop, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dialog, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
        {Step::Dream2, NodeType::Blank, Command::Show, Parameter::Dream2, "6001", 7},
        {Step::Dream2, NodeType::Blank, Command::Show, Parameter::Dream2, "6006", 7},
        {Step::End, NodeType::Blank, Command::Show, Parameter::End, "6011", 7},
        {Step::Loop, NodeType::NormalDialog, Command::None, Parameter::None, "", 3},
    };
    // Both lists are indexed together below, so their lengths have to match before the loop
    // starts.
    ASSERT_EQ(TestDataSet::Steps().size(), std::size(expected));
    // Position and thumbnail may differ from round to round, so they are collected over all
    // rounds: 11 dialog nodes times 20 rounds give 220 samples.
    std::set<int> positions, thumbnails;
    for (int round = 0; round < 20; ++round) {
        TestDataSet::SetTestData();
        const Table& table = Table::Get();
        ASSERT_EQ(table.ChatData.Count(), std::size(expected));
        ASSERT_EQ(table.ChatLanguage.Count(), std::size(expected));
        EXPECT_FALSE(table.ChatData.ContainsKey(10000100));
        // Ids start at 990000000 and rise by 100, so the fifteenth and last node is 990001400.
        int id = 990000000;
        for (std::size_t i = 0; i < std::size(expected); ++i, id += 100) {
            SCOPED_TRACE(id);
            const Expected& e = expected[i];
            EXPECT_EQ(TestDataSet::Steps()[i], e.step);
            const ChatData* node = table.ChatData.Find(id);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->type, static_cast<int>(e.type));
            EXPECT_EQ(node->command1, static_cast<int>(e.command));
            EXPECT_EQ(node->param1, static_cast<int>(e.parameter));
            EXPECT_EQ(node->value1, e.value);
            EXPECT_EQ(node->delay, e.delay);
            ASSERT_EQ(node->nextIndices.size(), 1u);
            const bool last = i + 1 == std::size(expected);
            // Each node has one successor, the next id; the last points back to 990000000 and
            // closes the loop.
            EXPECT_EQ(static_cast<int>(node->nextIndices[0]), last ? 990000000 : id + 100);
            const ChatLanguage* line = table.ChatLanguage.Find(id);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->eng, line->kor);
            EXPECT_EQ(line->cns, line->kor);
            // Blank nodes carry an empty line, and their speaker, position and thumbnail are left
            // unchecked.
            if (e.type != NodeType::NormalDialog) {
                EXPECT_EQ(line->kor, "");
                continue;
            }
            EXPECT_EQ(node->nameCode, 1000);
            positions.insert(node->position);
            thumbnails.insert(node->thumbnail);
            const std::string text(line->kor);
            if (last) {
                EXPECT_EQ(text, "<color=#00ff00>:990001400/---->Goto nextId:990000000/</color>");
            } else {
                // The text repeats the node's own fields: node 990000300 with position 2 and
                // thumbnail 105 reads ":990000300/1/2/105/" inside its colour tag.
                EXPECT_EQ(text, "<color=#000000>:" + std::to_string(id) + "/1/" + std::to_string(node->position) +
                                    "/" + std::to_string(node->thumbnail) + "/</color>");
            }
        }
    }
    EXPECT_EQ(positions, (std::set<int>{0, 1, 2}));
    // The set is ordered and holds no duplicates, so a lowest value of 101, a highest of 108 and a
    // size of 8 together prove that each thumbnail from 101 to 108 turned up.
    EXPECT_EQ(*thumbnails.begin(), 101);
    EXPECT_EQ(*thumbnails.rbegin(), 108);
    EXPECT_EQ(thumbnails.size(), 8u);
}

// Carries the player's state from before the jump across a test. StartTestChapter fills the three
// fields and ExpectRealFolderBack reads before and realClearCount, so a test has to call them in
// that order.
class TestChapterTest : public DebugTest {
protected:
    // File name to content of the player's save folder, taken just before the jump.
    std::map<std::string, std::string> before;
    int realId = 0;
    int realClearCount = 0;

    // Some progress of the player's own, on disk, then the test chapter.
    bool StartTestChapter() {
        // ASSERT macros need a function returning void, so a failed step is reported as false and
        // each test asserts on the result.
        if (!BootDeveloperGame()) return false;
        Seconds(2.0);
        // Event 3001 and a stat of 20 are markers: ExpectRealFolderBack looks for both to tell
        // that the player's progress is in memory again.
        DataManager::SetEventContains(3001);
        DataManager::SetCharacterStat(1, 20);
        // The speed the walks to the end list run at, set on the player's
        // own store: an option changed in the test chapter is the player's.
        DataManager::ChatAppearingSpeed(1.0f);
        // Progress and preferences are both written, and a frame passes, before the folder is
        // read. A write landing after the copy would look like a change made by the test chapter.
        DataManager::TryToSaveUserGameData();
        ProgressStorage::Get().CommitPrefs();
        Frames(1);
        before = FolderBytes(saveDir);
        realId = DataManager::Id();
        realClearCount = DataManager::ClearCount();
        ShowPanel();
        TypeNode("99");
        // The count is read before the press, so that ChapterShown can tell the load started by
        // this jump from earlier ones.
        const int loads = Count("ChapterLoaded");
        Panel()->gameIdAdoptionButton->Press();
        // The panel is open at this point, so the key hides it again and it does not lie over the
        // screens that RunToEndList taps.
        PressDeveloperKey();
        return ChapterShown(loads) && TestChapterSession::Active() != nullptr;
    }

    // Back on the player's folder, unchanged, with their progress in memory.
    void ExpectRealFolderBack(bool untouched = true) {
        EXPECT_EQ(TestChapterSession::Active(), nullptr);
        EXPECT_EQ(ProgressStorage::Get().folder(), saveDir.string());
        // Pass false where the player's own game has run or stored options since the copy: its
        // files may then differ, while the checks on memory and folder path still apply.
        if (untouched) {
            const auto now = FolderBytes(saveDir);
            for (const auto& [name, bytes] : before) {
                // The name is looked up with count first, because at throws for a file that is
                // gone.
                EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name << " of the player's save folder changed";
            }
            // The loop visits only names from the copy, so a file that was added shows up just in
            // this size comparison.
            EXPECT_EQ(now.size(), before.size()) << "files came or went in the player's save folder";
        }
        EXPECT_EQ(DataManager::ClearCount(), realClearCount);
        EXPECT_TRUE(DataManager::GetEventContains(3001));
        EXPECT_EQ(DataManager::GetCharacterStat(1), 20);
        // Test chapter ids begin at 990000000, so a timeline id at or above that would have leaked
        // out of the test chapter.
        EXPECT_LT(DataManager::TimeLineChatID(), 990000000);
    }

    std::string StepsTail() const {
        std::string out;
        const auto& steps = App()->bootSteps();
        // Shows the last twelve steps at most: with 20 steps it starts at index 8. The size test
        // comes first because 5 - 12 would wrap to a huge unsigned index.
        for (std::size_t i = steps.size() > 12 ? steps.size() - 12 : 0; i < steps.size(); ++i) out += steps[i] + ", ";
        return out;
    }
    EndingCreditUIComponent* EndList() const {
        auto* credits = world.FindObjectOfType<EndingCreditUIComponent>();
        if (!credits || !credits->restartButton) return nullptr;
        auto* button = credits->restartButton.Get();
        // The credits object can exist before its list is usable, so it is returned only once the
        // restart button is active and takes input; until then the result is null.
        return button->gameObject()->activeInHierarchy() && button->interactable() ? credits : nullptr;
    }
    // Walks the test chapter to its ending and the end list after the
    // credits, tapping each outcome screen once it takes a tap, as a
    // developer would.
    bool RunToEndList() {
        // The walk goes on under the ending (the chapter loops); at the speed
        // set before the chapter the credits come long before the loop is
        // round again.
        const bool reached = StepUntil(
            [&] {
                // Runs on each poll. The end list is looked for first, so nothing more is tapped
                // once it is up.
                if (EndList()) return true;
                for (OutcomePanel* panel : world.FindObjectsOfType<OutcomePanel>()) {
                    if (!panel->gameObject()->activeInHierarchy() || !panel->interactable) continue;
                    // Corners 0 and 2 lie diagonally opposite, so their average is the centre:
                    // (100, 200) and (300, 600) give (200, 400).
                    const auto c = panel->gameObject()->GetComponent<orin::ui::RectTransform>()->GetWorldCorners();
                    Tap({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
                    // One tap per poll; the panels are looked up afresh before the next one.
                    break;
                }
                return false;
            },
            300.0);
        if (!reached) {
            // Records where the walk stopped, since a bare false would not tell which node or boot
            // step it hung on.
            ADD_FAILURE() << "at node " << DataManager::Id() << ", steps: " << StepsTail();
        }
        return reached;
    }
};

TEST_F(TestChapterTest, AFullRunEndsOnTheScratchFolderAndTheRestartReturnsToThePlayersSave) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    // Copied while the session is active, because Active() is null once the chapter is left and
    // the path is still needed for the last check.
    const std::filesystem::path scratch = TestChapterSession::Active()->scratchFolder();
    EXPECT_NE(scratch, saveDir);
    EXPECT_EQ(ProgressStorage::Get().folder(), scratch.string());
    EXPECT_EQ(DataManager::Chapter(), 99);

    ASSERT_TRUE(RunToEndList()) << Errors();
    // The ending counted, on the scratch folder only.
    EXPECT_EQ(DataManager::ClearCount(), realClearCount + 1);
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of whole save files.
    EXPECT_TRUE(FolderBytes(saveDir) == before);

    const int loads = Count("ChapterLoaded");
    EndList()->restartButton->Press();
    ASSERT_TRUE(ChapterShown(loads)) << Errors();
    ExpectRealFolderBack();
    EXPECT_EQ(DataManager::Id(), realId) << "the story goes on where the player's save says";
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST_F(TestChapterTest, TheEndListsRouteRestartReturnsToThePlayersSave) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    ASSERT_TRUE(RunToEndList()) << Errors();
    const int loads = Count("ChapterLoaded");
    UIExtension::Button* route = EndList()->checkpoint1_btn.Get();
    ASSERT_NE(route, nullptr);
    // The route is started by a direct call after checking that its button is wired. Even so the
    // story must resume at realId, the player's saved node, and not at a route's start.
    EndList()->GoToEndingRoute(0);
    ASSERT_TRUE(ChapterShown(loads)) << Errors();
    ExpectRealFolderBack();
    EXPECT_EQ(DataManager::Id(), realId);
}

TEST_F(TestChapterTest, TheAdoptButtonLeavesForTheNodeAsked) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    Seconds(3.0);
    ShowPanel();
    TypeNode("20000200");
    const int loads = Count("ChapterLoaded");
    Press(Panel()->gameIdAdoptionButton.Get());
    // Back on the player's save as the jump starts; from there on the jump
    // is the player's game, which saves as it always does.
    ExpectRealFolderBack();
    ASSERT_TRUE(ChapterShown(loads)) << Errors();
    ExpectRealFolderBack(false);
    // Dividing by 100 drops the last two digits, so 20000200 to 20000299 all give 200002, while
    // the next node, 20000300, would fail.
    EXPECT_EQ(DataManager::Id() / 100, 200002);
}

TEST_F(TestChapterTest, QuittingDuringTheTestChapterSavesNothingOfItToThePlayer) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    Seconds(3.0);
    world.input().PushQuit();
    Frames(1);
    // No chapter load is awaited: one frame after the quit request the player's folder and
    // progress have to be back already.
    ExpectRealFolderBack();
    EXPECT_EQ(DataManager::Id(), realId);
}

TEST_F(TestChapterTest, AReturnToTheTitleLeavesTheTestChapter) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    Seconds(2.0);
    App()->MoveToTitleScene();
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
    ExpectRealFolderBack();
    EXPECT_EQ(DataManager::Id(), realId);
}

TEST_F(TestChapterTest, TheCloudSaveRefusesBothWaysDuringTheTestChapterAndSaysWhy) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    const DataManager::UploadSaveData upload = DataManager::ReadUploadSaveData();
    EXPECT_EQ(upload.refusal, DataManager::UploadRefusal::ScratchCopy) << "the test state never leaves the device";
    EXPECT_FALSE(upload.data.autoSavedData);

    const std::string reason(StringTable::Get().Lang(UserGameDataStorage::TXT_TEST_CHAPTER_REASON).content);
    // An empty reason would be found in any popup text and make the check in the loop meaningless.
    ASSERT_FALSE(reason.empty());
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    // The load callbacks fail the test if they run, so a refused load must also never report
    // completion.
    const Case cases[] = {
        {"save", [] { UserGameDataStorage::Save(); }},
        {"load", [] { UserGameDataStorage::Load([] { ADD_FAILURE() << "a load completed"; }); }},
        {"load from another device", [] { UserGameDataStorage::Load([] { ADD_FAILURE() << "a load completed"; }, "abc-123"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        Frames(2);
        PopupMessage* box = PopupMessageUtility::Get().currentPopup();
        ASSERT_TRUE(box && box->gameObject()->activeInHierarchy() && box->mainText) << "nothing said";
        EXPECT_NE(box->mainText->text().find(reason), std::string::npos) << box->mainText->text();
        EXPECT_EQ(UserGameDataStorage::Get().phase(), UserGameDataStorage::Phase::Idle) << "no question, no exchange";
        // Closed before the next case, which could otherwise pass on the message left over from
        // this one.
        box->Dispose();
        Frames(2);
    }

    App()->MoveToTitleScene();
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
    // The refusal has to end with the session, or the player could not upload after a visit to the
    // test chapter.
    EXPECT_EQ(DataManager::ReadUploadSaveData().refusal, DataManager::UploadRefusal::None)
        << "the player's own folder uploads again";
}

TEST_F(TestChapterTest, OptionsChangedInTheTestChapterReachThePlayersPreferences) {
    ASSERT_TRUE(StartTestChapter()) << Errors();
    // If Portuguese were already set, the language checks at the end would pass without anything
    // having been carried over.
    ASSERT_NE(DataManager::LanguageSetting(), Languages::PRT);
    // Read before the adjustment, so that finding the same amount later proves the scratch change
    // was not carried over.
    const int tickets = DataManager::GetTicketAmount();
    // What the settings sheet stores for a language and a text size; a
    // ticket spent in the test chapter stays there.
    DataManager::LanguageSetting(Languages::PRT);
    OptionSetting::Get().TextSizeSetting(TextSize::Larger);
    DataManager::AdjustTicketAmount(5);
    ProgressStorage::Get().CommitPrefs();

    App()->MoveToTitleScene();
    ASSERT_TRUE(StepUntil([this] { return Title() && Title()->interactable(); }, 10.0)) << Errors();
    // The folder's bytes are not compared because the new options are meant to be written there;
    // the clear count, event and stat must still be the player's.
    ExpectRealFolderBack(false);
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::PRT);
    EXPECT_EQ(DataManager::GetTicketAmount(), tickets);
    // On disk too: the store opened again on the player's folder reads them.
    ProgressStorage::Open(ProgressStorage::Get().settings());
    EXPECT_EQ(DataManager::LanguageSetting(), Languages::PRT);
    EXPECT_EQ(OptionSetting::Get().TextSizeSetting(), TextSize::Larger);
    EXPECT_EQ(DataManager::GetTicketAmount(), tickets);
}

}  // namespace
}  // namespace vela::debug_test
