// The story player walking the fixture chapter headless: the name rows, the
// blank waits, taps, pauses by scrolling and their resume, a choice taken
// while scrolled, chapter handover, random branches, outcomes, fades, a fresh
// start of the view, the overlay nodes and the content errors the walk
// survives. Frames are stepped by hand; the real chat tab, cells and overlays
// lay the log out.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "game/content/content_records.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/util/random_source.h"
#include "tests/game/story/chat_test_fixture.h"

namespace vela::story_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds two predicates and a clock helper to the shared fixture. The tests poll them through
// StepUntil, which checks before it steps, so a state that already holds costs no frame and gives
// 0. A wait that runs out gives -1, which is why results are compared with 0 and not taken as a
// truth value.
class ChatWalk : public ChatFixture {
protected:
    // Both halves are needed: the position moves from node to node while the popover kind can stay
    // the same, as with two blanks in a row.
    bool Showing(int id, ePopoverUI kind) const { return DataManager::Id() == id && chat->popoverUI() == kind; }
    // The walk waits the delay of node `id` (the one timer holds it).
    bool Waiting(int id, float delay) const {
        // The delay is compared exactly, so pass it as the walk stores it, after the division by
        // the chat speed, and in values a float holds exactly. A node of 2 s at speed 4 is waited
        // for with 0.5f. The id tells apart neighbours with equal delays, such as 40001500 and
        // 40001600 with 10 s each.
        return DataManager::Id() == id && chat->timerOriginal() == delay && chat->timer() <= delay;
    }
    // Steps to the moment a tap arrives at `t` seconds of the world's clock.
    void StepUntilTapAt(double t) {
        while (world.time().unscaledTime + kFrame < t - 1e-6) Step();
    }
};

// --- Name rows ------------------------------------------------------------------

TEST_F(ChatWalk, NameRowsGoAboveANewSpeakersLinesOnly) {
    // StartAt sets the position in the progress store first and then starts the coroutine, which
    // takes its node from there.
    StartAt(40000100);
    ASSERT_GE(StepUntil([&] { return LoggedNode(40000500); }, 60 * 10), 0) << JoinedErrors();
    // Negative ids are name rows: the first line, then the other speaker on
    // the right; not the same speaker again, not a system line, not a
    // centred line after another speaker.
    EXPECT_THAT(LoggedIds(), ElementsAre(-40000100, 40000100, 40000200, -40000300, 40000300, 40000400, 40000500));
    // Two more frames let the list lay out the row logged last, since the heights checked below
    // come from laying rows out and not from logging them.
    Step(2);
    for (const SavedChatData& entry : log()) {
        EXPECT_GT(entry.height, 0.0f) << entry.id << " was laid out and measured";
        if (entry.isNameCell) {
            EXPECT_FLOAT_EQ(entry.height, 100.0f) << "a speaker row is always 100 high";
        }
    }
    // The first node's commands ran: background and music.
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_cafe");
    // This has to be an assertion that ends the test, because the next line reads the sprite's
    // name through the pointer.
    ASSERT_NE(chat->backgroundImage->sprite(), nullptr);
    EXPECT_EQ(chat->backgroundImage->sprite()->name, "bg_cafe");
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "bgm_island");
    EXPECT_THAT(errors, ::testing::IsEmpty()) << JoinedErrors();
}

TEST_F(ChatWalk, NameRowRules) {
    // Monolog 9001 (speaker 12/403), choice 9002, lines of speaker 12/403 on
    // the left (9003), centred (9004), without a name (9005), a system line
    // with a speaker (9006) and the same speaker on the right (9007).
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "40009001,1,2,12,403,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009002,0,4,0,0,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009003,1,1,12,403,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009004,0,1,12,403,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009005,1,1,12,0,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009006,1,5,12,403,0,,0,0,,0,0,,0,0,,0,0,,1\n"
            "40009007,2,1,12,403,0,,0,0,,0,0,,0,0,,0,0,,1\n");
    // One call of the name row check: the nodes already in the log, the node about to be shown,
    // and whether it needs a speaker row above it.
    struct Case {
        const char* what;
        std::vector<int> before;
        int node;
        bool nameRow;
    };
    // Two nodes appear under different logs to separate the rules. The centred 40009004 gets a
    // name row in an empty log but none after 40000300, while the left-hand 40009003 gets one
    // after 40000300 but none after itself. 40000300 is a line of the fixture chapter; the
    // 400090xx nodes come from the rows loaded above.
    const Case cases[] = {
        {"the very first entry, even centred", {}, 40009004, true},
        {"the same speaker again", {40009003}, 40009003, false},
        {"the same speaker on the other side", {40009003}, 40009007, false},
        {"after another speaker", {40000300}, 40009003, true},
        {"a centred line after another speaker", {40000300}, 40009004, false},
        {"after a monologue", {40009001}, 40009003, true},
        {"after a choice", {40009002}, 40009003, true},
        {"a line without a name", {}, 40009005, false},
        {"a system line", {}, 40009006, false},
    };
    // No walk runs here. Each case writes its log by hand as plain rows, so the answer depends on
    // that log and the node's table row alone. Without the clear, the rows of the previous case
    // would decide the next one.
    for (const Case& c : cases) {
        chat->m_SaveChatDataList.clear();
        for (int id : c.before) chat->AddSaveChatDataList(SavedChatData(id, false));
        EXPECT_EQ(chat->CheckNameCellIsRequired(c.node), c.nameRow) << c.what;
    }
}

// --- Blank waits ----------------------------------------------------------------

TEST_F(ChatWalk, BlankWithDelayZeroLastsOneFrameAndWithSkipNone) {
    // Each blank of the passage sets the event of its own id when its
    // commands start, i.e. when the walk leaves it.
    struct Seen {
        // Frame numbers counted from 1, with -1 for not seen yet. Only the first sighting is kept,
        // so later frames in the same state do not move it.
        int shown = -1;
        int left = -1;
    };
    std::map<int, Seen> seen;
    StartAt(40000600);
    // The frame number grows with every step and both marks are taken after the same step. A blank
    // that is shown and left within one step therefore gets equal numbers and a difference of 0,
    // which is what the blank after the choice must give. The limit is 480 frames, or eight
    // seconds.
    for (int frame = 1; frame <= 60 * 8 && !LoggedNode(40001000); ++frame) {
        Step();
        for (int id : {40000600, 40000700, 40000900}) {
            Seen& s = seen[id];
            if (s.shown < 0 && Showing(id, ePopoverUI::BLANK)) s.shown = frame;
            if (s.left < 0 && DataManager::GetEventContains(id)) s.left = frame;
        }
        // The choice: the second option (both slots hold) leads to 40000900.
        if (DataManager::Id() == 40000800 && chat->popoverUI() == ePopoverUI::NONE && !log().empty() &&
            log().back().id == 40000800) {
            // This runs once: taking the option moves the position off 40000800 at once, so the
            // condition above no longer holds in the next frame.
            chat->StartContinueToNextId(0);
        }
    }
    // The differences below mean something only if the passage was walked to its end; a blank
    // never reached would leave both marks at -1 and look like a wait of 0.
    ASSERT_TRUE(LoggedNode(40001000)) << JoinedErrors();
    EXPECT_EQ(seen[40000600].left - seen[40000600].shown, 1) << "a delay of 0 lasts one frame";
    EXPECT_NEAR(seen[40000700].left - seen[40000700].shown, 120, 1) << "two seconds at speed 1";
    EXPECT_EQ(seen[40000900].left - seen[40000900].shown, 0) << "after a choice the blank advances at once";
    EXPECT_FALSE(LoggedNode(40000600)) << "blanks add no rows";
}

// Counts the frames from the blank appearing to its commands starting, which its own event marks.
// Two seconds at speed 4 are 0.5 s, or 30 frames at 60 per second; the undivided delay would take
// 120. The timer's stored length must be the divided one as well.
TEST_F(ChatWalk, NodeWaitsAreTheDelayDividedByTheChatSpeed) {
    DataManager::ChatAppearingSpeed(4.0f);
    StartAt(40000700);  // a blank of 2 s
    ASSERT_GE(StepUntil([&] { return chat->popoverUI() == ePopoverUI::BLANK; }, 10), 0);
    const int frames = StepUntil([&] { return DataManager::GetEventContains(40000700); }, 600);
    EXPECT_NEAR(frames, 30, 1) << "half a second at speed 4";
    EXPECT_FLOAT_EQ(chat->timerOriginal(), 0.5f);
}

// --- Taps -----------------------------------------------------------------------

TEST_F(ChatWalk, ATapEndsTheWaitUnlessItFollowsTheLastOneWithinHalfASecond) {
    StartAt(40001500);  // two lines of 10 s
    Seconds(1.0);       // the first tap must be more than 0.5 s into the game
    // Both lines wait ten seconds and the whole test takes far less, so a row that appears here
    // can only have come from a tap.
    ASSERT_TRUE(Waiting(40001500, 10.0f));

    Tap();
    EXPECT_TRUE(LoggedNode(40001500)) << "the tap ended the wait in its frame";
    // The time of the last accepted tap, on the world's unscaled clock. The two later taps are
    // placed relative to it and not to the frame in which the test happens to be.
    const float first = chat->lastClickTime();
    EXPECT_NEAR(first, world.time().unscaledTime, 1e-4);
    ASSERT_GE(StepUntil([&] { return Waiting(40001600, 10.0f); }, 30), 0);

    // StepUntilTapAt stops one frame short of the time, because Tap itself steps the frame that
    // handles the press. The press is thus seen in the first frame at or after 0.4 s, still inside
    // the half second.
    StepUntilTapAt(first + 0.4);
    Tap();
    Step(3);
    EXPECT_FALSE(LoggedNode(40001600)) << "0.4 s after the last accepted tap: ignored";
    EXPECT_FLOAT_EQ(chat->lastClickTime(), first) << "an ignored tap does not count as the last one";

    // This tap comes 0.6 s after the accepted one but only about 0.2 s after the ignored one. It
    // would be refused too if ignored taps restarted the half second.
    StepUntilTapAt(first + 0.6);
    Tap();
    EXPECT_TRUE(LoggedNode(40001600)) << "0.6 s after it: the wait ends";
}

// Taps have another meaning while the walk is paused: scrolled up, two quick ones bring the view
// back down; at the bottom, a single one resumes. The scroll size is checked first because the
// view must have room to be moved 300 units off the bottom.
TEST_F(ChatWalk, TapsWhilePausedResumeAtTheBottomOrScrollBackDown) {
    StartAt(40002000);
    ASSERT_GE(StepUntil([&] { return LoggedNode(40002150); }, 60 * 30), 0);
    ASSERT_GT(list().ScrollSize(), 400.0f) << "the long talk fills more than the view";
    // The pause does not cut off the node in progress. Its wait and row finish first, and then the
    // flag says that its commands and the move to the next node are still owed; the taps below
    // need that settled state.
    chat->Play_Pause_Toggle(false);
    ASSERT_GE(StepUntil([&] { return chat->continuousChatDataProcessRequired(); }, 120), 0);

    list().SetScrollPosition(list().ScrollSize() - 300.0f);
    Step();
    ASSERT_TRUE(chat->IsScrolled());
    // A full second keeps the next tap from pairing with anything before it, so it counts as a
    // single one.
    Seconds(1.0);
    Tap();
    EXPECT_FALSE(chat->IsRunningOn()) << "a single tap while scrolled up does not resume";
    EXPECT_TRUE(chat->clickSkip());
    // Six frames and the one stepped by Tap make seven, about 0.12 s, well within the 0.3 s that
    // turn two taps into a pair.
    Step(6);
    Tap();
    EXPECT_FALSE(chat->IsScrolled()) << "a second tap within 0.3 s goes back to the bottom";
    EXPECT_FALSE(chat->IsRunningOn());

    // Waits out the 0.3 s again. Otherwise this tap could pair with the last one and would not
    // show what a single tap does at the bottom.
    Seconds(1.0);
    // Read before the tap, while the position still stands on the held node. Nodes of the long
    // talk are ten apart, so the next line is the held id plus 10.
    const int next = DataManager::Id() + 10;
    Tap();
    EXPECT_TRUE(chat->IsRunningOn()) << "a single tap at the bottom resumes";
    EXPECT_FALSE(chat->continuousChatDataProcessRequired());
    EXPECT_GE(StepUntil([&] { return LoggedNode(next); }, 120), 0);
}

// --- Pause by scrolling ---------------------------------------------------------

TEST_F(ChatWalk, ScrollingUpPausesAfterTheCurrentNodeAndATapRunsItsCommandsOnResume) {
    StartAt(40002000);
    // 40002120 sets event 77 when the walk leaves it.
    ASSERT_GE(StepUntil([&] { return Waiting(40002120, 0.5f); }, 60 * 30), 0) << JoinedErrors();
    // Without more than 30 units of scroll the move below could not take the view 30 units off the
    // bottom, and the pause would not be tested.
    ASSERT_GT(list().ScrollSize(), 30.0f);
    ASSERT_FALSE(chat->IsScrolled());

    list().SetScrollPosition(list().ScrollPosition() - 30.0f);
    Step();
    EXPECT_FALSE(chat->IsRunningOn()) << "30 units up pauses the walk";

    // The node had at most half a second left to wait, so two seconds would be enough for it and
    // several more nodes if the pause did not hold.
    Seconds(2.0);
    EXPECT_TRUE(LoggedNode(40002120)) << "the node being shown still finishes";
    EXPECT_FALSE(LoggedNode(40002130));
    EXPECT_EQ(DataManager::Id(), 40002120);
    EXPECT_TRUE(chat->continuousChatDataProcessRequired());
    EXPECT_FALSE(DataManager::GetEventContains(77)) << "its commands wait for the resume";
    EXPECT_FALSE(chat->IsScrolled()) << "its row brought the view back to the bottom";

    // The finished row left the view at the bottom, so one tap is enough to resume. The step
    // inside Tap also runs the pending commands, which is why event 77 can be checked without
    // another frame.
    Tap();
    EXPECT_TRUE(chat->IsRunningOn());
    EXPECT_TRUE(DataManager::GetEventContains(77)) << "the pending commands run with the resume";
    EXPECT_GE(StepUntil([&] { return LoggedNode(40002130); }, 120), 0);
}

// Leaving the tab works like the other pauses: the current node finishes and its commands stay
// pending. Coming back resumes without a tap because the view is at the bottom. The position is
// still the old node right after the return, as the move follows only when the command slots have
// run.
TEST_F(ChatWalk, LeavingTheTabPausesAndComingBackAtTheBottomResumes) {
    StartAt(40002000);
    ASSERT_GE(StepUntil([&] { return Waiting(40002020, 0.5f); }, 60 * 10), 0);
    chat->OnComponentDisappears();
    Seconds(2.0);
    EXPECT_EQ(DataManager::Id(), 40002020);
    EXPECT_TRUE(chat->continuousChatDataProcessRequired());
    chat->OnComponentAppears();
    EXPECT_TRUE(chat->IsRunningOn());
    EXPECT_EQ(DataManager::Id(), 40002020) << "the commands run for a frame per slot first";
    EXPECT_GE(StepUntil([&] { return LoggedNode(40002030); }, 120), 0);
}

// --- Choices --------------------------------------------------------------------

TEST_F(ChatWalk, AChoiceTakenWhileScrolledKeepsTheRowsInPlace) {
    StartAt(40002000);
    auto choiceWaiting = [&] {
        return DataManager::Id() == 40002240 && !log().empty() && log().back().id == 40002240 &&
               chat->popoverUI() == ePopoverUI::NONE;
    };
    ASSERT_GE(StepUntil(choiceWaiting, 60 * 40), 0) << JoinedErrors();
    // Gives the choice row time to be laid out. Its height is read just below and must be real,
    // because the padding check is built on it.
    Step(2);
    EXPECT_THAT(screen->playPauseEnabled, ElementsAre(false)) << "play and pause are off while the choice waits";
    // Height and padding are read before the option is taken: the choice row leaves the log then,
    // and its height is added to the padding.
    const float choiceHeight = log().back().height;
    ASSERT_GT(choiceHeight, 0.0f);
    const float padding = list().paddingBottom();

    list().SetScrollPosition(list().ScrollSize() - 300.0f);
    Step();
    EXPECT_FALSE(chat->IsRunningOn()) << "scrolling up paused the walk";
    // Taken after the scroll has settled, so that any later difference can only come from removing
    // the choice row.
    const float content = list().contentSize();
    const float position = list().ScrollPosition();
    const std::size_t rows = log().size();

    chat->StartContinueToNextId(1);  // the second option: slots 3 and 4 hold, element 2
    EXPECT_EQ(DataManager::Id(), 40002400) << "the target is set before the option's commands run";
    // The removed row's height moves into the bottom padding, rounded up to a whole unit. A
    // padding of 100 and a row 240 high give 340. The content keeps its size, so the scroll
    // position stays valid and the reader sees no jump.
    EXPECT_FLOAT_EQ(list().paddingBottom(), std::ceil(padding + choiceHeight));
    EXPECT_EQ(log().size(), rows - 1) << "the choice row is gone";
    Step();
    EXPECT_FLOAT_EQ(list().contentSize(), content);
    EXPECT_FLOAT_EQ(list().ScrollPosition(), position) << "the rows stay where they were";
    EXPECT_EQ(screen->playPauseEnabled.back(), true);

    // Taking an option also ends the pause made by scrolling up; no separate tap or play press is
    // needed. The other branch, 40002300, must stay out of the log.
    EXPECT_GE(StepUntil([&] { return LoggedNode(40002400); }, 120), 0);
    EXPECT_TRUE(chat->IsRunningOn());
    EXPECT_FALSE(LoggedNode(40002300));
}

// Sets the padding 50 units under the cap, so that adding the choice row's height goes past it.
// With a tab 1000 high and a row of 200, 950 + 200 would be 1150, and the padding must stop at
// 1000.
TEST_F(ChatWalk, TheRemovedChoiceRowsHeightIsCappedAtTheTabsHeight) {
    StartAt(40000100);
    ASSERT_GE(StepUntil([&] { return !log().empty() && log().back().id == 40000800; }, 60 * 15), 0)
        << JoinedErrors();
    const float tabHeight = chat->RectTransform()->rect().height;
    list().SetPaddingBottom(tabHeight - 50.0f);
    chat->StartContinueToNextId(0);
    EXPECT_FLOAT_EQ(list().paddingBottom(), tabHeight);
}

// An option with no target must not strand the player. The walk stays on the choice, takes its row
// away and shows it again, and the choice can still be answered afterwards.
TEST_F(ChatWalk, AnOptionWhoseTargetListIsTooShortShowsTheChoiceAgain) {
    // A three-option choice with two targets: its third option has none.
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "40009600,0,13,0,0,0,\"40001000,40001000\",0,0,,0,0,,7,1,,0,0,,0\n");
    LoadCsv(TableKind::ChatLanguage,
            "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
            "40009600,,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C,A/B/C\n");
    StartAt(40009600);
    // Asks for exactly one row and not just a last row with this id, so a choice shown twice, or
    // added without removing the old row, fails the wait.
    auto choiceWaiting = [&] { return log().size() == 1 && log().back().id == 40009600; };
    ASSERT_GE(StepUntil(choiceWaiting, 60), 0) << JoinedErrors();
    chat->StartContinueToNextId(4);  // the third option: element 2
    EXPECT_EQ(DataManager::Id(), 40009600);
    EXPECT_TRUE(log().empty());
    ASSERT_GE(StepUntil(choiceWaiting, 10), 0) << "the choice row came back once";
    EXPECT_TRUE(DataManager::GetEventContains(40009600)) << "the option's own slot ran";

    chat->StartContinueToNextId(7);  // not an option: no target, no slot
    ASSERT_GE(StepUntil(choiceWaiting, 10), 0);
    // A valid option after two refused ones proves that the choice shown again still works. Its
    // target is the second entry of the list, 40001000, a node of the fixture chapter.
    chat->StartContinueToNextId(3);  // the second option: element 1
    EXPECT_EQ(DataManager::Id(), 40001000);
}

// --- Chapters -------------------------------------------------------------------

TEST_F(ChatWalk, ANextIdInAnotherChapterHandsOverButAChoiceDoesNot) {
    StartAt(40004000);
    ASSERT_GE(StepUntil([&] { return !handOver->calls.empty(); }, 60 * 5), 0) << JoinedErrors();
    // One call exactly: a walk that kept asking for the chapter change each frame would leave
    // more.
    ASSERT_EQ(handOver->calls.size(), 1u);
    EXPECT_EQ(handOver->calls[0].what, "Chapter");
    EXPECT_EQ(handOver->calls[0].id, 20000100);
    EXPECT_EQ(DataManager::Id(), 40004000) << "the chapter change moves the position, not the walk";
    Seconds(2.0);
    EXPECT_EQ(log().back().id, 40004000) << "nothing more is shown here";

    // Forgets the first hand-over, so that the empty list at the end speaks for the choice alone.
    handOver->calls.clear();
    StartAt(40004100);
    ASSERT_GE(StepUntil([&] { return !log().empty() && log().back().id == 40004100; }, 60 * 5), 0);
    // Same chapter change, other path: the option writes the target of chapter 2 straight into the
    // position, and the same tab walks on with that chapter's table, which the fixture has loaded.
    chat->StartContinueToNextId(0);
    EXPECT_EQ(DataManager::Id(), 20000100);
    EXPECT_GE(StepUntil([&] { return LoggedNode(20000200); }, 60 * 5), 0) << "chapter 2's nodes shown here";
    EXPECT_TRUE(handOver->calls.empty());
}

// --- Random branches ------------------------------------------------------------

TEST_F(ChatWalk, RandomNextIdsAreEquallyLikely) {
    // A fixed seed gives the same counts on each run of the test, so the tolerance below does not
    // make it fail now and then.
    util::RandomSource::Get().Seed(20240613);
    std::map<int, int> reached;
    constexpr int kRuns = 300;
    for (int run = 0; run < kRuns; ++run) {
        // Starts at the point where the node's commands run and passes no option, so the target
        // comes from the random choice. Each run skips the node's own wait, which keeps 300 runs
        // short.
        DataManager::Id(40005000);
        chat->StartContinueToNextId(nullptr);
        Step(5);  // four slots of a frame each, then the move
        ++reached[DataManager::Id()];
        // Stops the walk on the node just reached. Otherwise it would go on while the next run
        // sets the position back, and the counts would mix.
        chat->StopAllCoroutines();
    }
    // Exactly three different positions, which also shows that no run was still on 40005000 after
    // its five frames. Each should come up about 100 times; the spread expected by chance is about
    // 8, so 30 leaves wide room.
    ASSERT_EQ(reached.size(), 3u);
    for (int id : {40005100, 40005200, 40005300}) {
        EXPECT_NEAR(reached[id], kRuns / 3, 30) << id;
    }
}

// --- Outcomes -------------------------------------------------------------------

TEST_F(ChatWalk, OutcomesPrepareTheProgressStoreBeforeTheirScreens) {
    orin::audio::SoundLibrary& library = orin::audio::SoundLibrary::Install(
        world, std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 4),
        SourceDir() + "/assets/resources");
    // The sound tables load with a callback, and the cases below start music by name, so the test
    // waits until loading has reported back.
    bool soundLoaded = false;
    SoundManager::Init([&] { soundLoaded = true; });
    ASSERT_GE(StepUntil([&] { return soundLoaded; }, 30), 0);
    // One outcome node and what its screen must be handed. An ending and a dream both arrive as
    // "End" and differ only in the type, 4 or 5, which the checks further down branch on.
    struct Case {
        const char* what;
        int node;
        std::string call;
        int endId;
        int type;
        int resetId;  // 0: the position stays
    };
    const Case cases[] = {
        {"End", 40006000, "End", 610, 4, 20000100},
        {"Dream", 40006100, "End", 610, 5, 20000100},
        {"Death", 40006200, "Death", 620, 0, 10000100},
        {"Dream2", 40006300, "Dream2", 620, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handOver->calls.clear();
        // Fills the log, events, affinity and music with known values, so that a reset shows as a
        // change and a value that must survive can be told from one never set.
        chat->m_SaveChatDataList = {SavedChatData(40000100, true), SavedChatData(40000100, false)};
        DataManager::SaveChatData(log());
        DataManager::SetEventContains(5);
        DataManager::SetCharacterUnLock(1);
        DataManager::SetCharacterStat(1, 40);
        DataManager::SetBackgroundMusicHistory("bgm_island");
        SoundManager::Music_Play("bgm_island");
        const int clears = DataManager::ClearCount();
        // Starts as true, so the expectation of false for an ending can only be met if the
        // callback really ran and found the achievement still locked.
        bool achievementAtCall = true;
        DataManager::Id(40000100);
        // Saves a position that no case expects from its outcome. An outcome that saves replaces
        // it, while the interlude must leave it, so 40000100 read back later proves that nothing
        // was written.
        DataManager::SaveGameDataToAutoSavedGameData();

        // Looks at the store in the very moment the screen is called, before later command slots
        // change it. The callback refers to a local of this pass, so each pass installs its own
        // before starting a walk.
        handOver->onCall = [&] { achievementAtCall = DataManager::GetAchievementState(2001); };

        StartAt(c.node);
        ASSERT_GE(StepUntil([&] { return !handOver->calls.empty(); }, 60 * 3), 0) << JoinedErrors();
        // Dream2's next node is shown after its delay; the others have none.
        Seconds(1.5);
        ASSERT_EQ(handOver->calls.size(), 1u);
        const HandOverRecorder::Call& call = handOver->calls[0];
        EXPECT_EQ(call.what, c.call);
        EXPECT_EQ(call.id, c.endId);
        EXPECT_EQ(call.type, c.type);
        // The id seen inside the call shows the order of work: for an ending it is already
        // 20000100, so the position was reset before the screen opened. The interlude has no reset
        // node and is called with its own, 40006300.
        EXPECT_EQ(call.storyId, c.resetId ? c.resetId : c.node) << "the screen sees the reset node";
        EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "");
        if (c.call == "Dream2") {
            EXPECT_TRUE(library.CurrentMusic().has_value()) << "the music goes on through the interlude";
        } else {
            EXPECT_FALSE(library.CurrentMusic().has_value()) << "the music fades out";
        }

        // What was saved: the position reads back from the file.
        DataManager::Id(1);
        // Loads over the throwaway position 1 set just before, so a right id must come from the
        // file and not from memory. The affinities and events checked below are read after this
        // load as well.
        DataManager::LoadGameDataFromAutoSavedGameData();
        std::vector<SavedChatData> savedLog;
        DataManager::LoadChatData(savedLog);
        // The two logs are different things: savedLog is what the store holds after loading, log()
        // is what the tab still shows. A death has to empty both.
        if (c.call == "End") {
            EXPECT_EQ(DataManager::Id(), c.resetId);
            if (c.type == 4) {
                EXPECT_EQ(DataManager::ClearCount(), clears + 1);
                EXPECT_EQ(DataManager::GetCharacterStat(1), 0) << "affinities reset";
                EXPECT_FALSE(DataManager::GetEventContains(5)) << "events reset";
                EXPECT_FALSE(achievementAtCall) << "slot 2 runs after the ending was prepared";
                EXPECT_TRUE(DataManager::GetAchievementState(2001));
            } else {
                EXPECT_EQ(DataManager::ClearCount(), clears);
                EXPECT_TRUE(DataManager::RouteUpdated());
                EXPECT_TRUE(log().empty()) << "a dream empties the chat log";
                EXPECT_TRUE(DataManager::GetEventContains(5));
            }
        } else if (c.call == "Death") {
            EXPECT_EQ(DataManager::Id(), c.resetId);
            EXPECT_TRUE(savedLog.empty()) << "a death stores an empty log";
            EXPECT_TRUE(log().empty())
                << "the log on screen is emptied with the stored one: leaving on the death screen must not "
                   "write the death branch back";
            EXPECT_EQ(DataManager::GetCharacterStat(1), 40) << "a death keeps the affinities";
        } else {
            EXPECT_EQ(DataManager::Id(), 40000100) << "the interlude saves nothing";
            EXPECT_FALSE(chat->IsRunningOn()) << "the interlude pauses the walk";
            EXPECT_TRUE(LoggedNode(40006400)) << "its next node is shown and then held";
            EXPECT_TRUE(chat->continuousChatDataProcessRequired());
        }
        // Ends the walk of this case, so that it cannot log rows or call a screen while the next
        // one sets its values.
        chat->StopAllCoroutines();
    }
}

// Follows the hold from start to end: the interlude takes it, neither a monologue nor a play press
// lifts it, and the tab's reappearance releases it.
TEST_F(ChatWalk, AMonologueAfterAnInterludeWaitsForItsReturn) {
    // The interlude, then a monologue (which resumes a paused walk) and two
    // lines: under the interlude the walk stays held, whatever the monologue
    // does, and nothing is logged until the interlude returns.
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "40008600,0,0,0,0,0,40008610,3,13,620,0,0,,0,0,,0,0,,0.2\n"
            "40008610,1,2,12,403,0,40008620,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008620,1,1,12,403,0,40008630,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008630,2,1,10,400,0,,0,0,,0,0,,0,0,,0,0,,0.5\n");
    LoadCsv(TableKind::ChatLanguage,
            "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
            "40008610,,고백,The confession,,,,,,,,,,,,\n"
            "40008620,,그랬구나,So it was,,,,,,,,,,,,\n"
            "40008630,,응,Yes,,,,,,,,,,,,\n");
    StartAt(40008600);
    ASSERT_GE(StepUntil([&] { return !handOver->calls.empty(); }, 60 * 3), 0) << JoinedErrors();
    EXPECT_EQ(handOver->calls[0].what, "Dream2");
    EXPECT_TRUE(chat->IsHeldByInterlude());
    // Compared once under the interlude and again when the monologue shows, since a monologue adds
    // no row of its own. Six seconds cover the chain several times over, as its four delays add up
    // to 1.7 s.
    const std::vector<int> before = LoggedIds();
    // Far longer than the monologue's two waits and the lines after it.
    Seconds(6.0);
    EXPECT_EQ(LoggedIds(), before) << "nothing is logged under the interlude";
    EXPECT_FALSE(chat->IsRunningOn());
    EXPECT_FALSE(chat->monologPopoverUIComponent->IsShown()) << "the monologue waits to be seen";
    chat->SetOnRunning();  // a stray play press under the interlude
    Step();
    EXPECT_FALSE(chat->IsRunningOn()) << "only the interlude's return lets the walk go";

    // The interlude returns: the monologue shows, then the lines follow.
    chat->OnComponentAppears();
    // The return must play the monologue that was held back, not skip past it, so it has to become
    // visible before the two lines are logged.
    ASSERT_GE(StepUntil([&] { return chat->monologPopoverUIComponent->IsShown(); }, 60), 0);
    EXPECT_EQ(DataManager::Id(), 40008610);
    EXPECT_EQ(LoggedIds(), before);
    ASSERT_GE(StepUntil([&] { return LoggedNode(40008630); }, 60 * 5), 0) << JoinedErrors();
    EXPECT_TRUE(LoggedNode(40008620));
    EXPECT_FALSE(chat->IsHeldByInterlude());
}

// --- Fades ----------------------------------------------------------------------

TEST_F(ChatWalk, FadeOutThenFadeInOnOneNodeCoverTheScreenForTheRawDelayEach) {
    // Speed 2 tells the raw delay from the divided one: two fades of one second are 120 frames,
    // but would be 60 if the speed counted.
    DataManager::ChatAppearingSpeed(2.0f);  // fades take the raw delay all the same
    StartAt(40006500);
    ASSERT_GE(StepUntil([&] { return chat->isFadding(); }, 60 * 2), 0) << JoinedErrors();
    const auto covered = world.time().frameCount;
    EXPECT_FALSE(screen->interactable());
    EXPECT_FALSE(chat->m_scrollRect->vertical()) << "no scrolling under the cover";
    const float clickBefore = chat->lastClickTime();
    // Waits beyond the half second between taps yet stays inside the first one-second fade, so
    // only the cover can be the reason the tap is ignored.
    Seconds(0.6);
    Tap();
    EXPECT_FLOAT_EQ(chat->lastClickTime(), clickBefore) << "taps are ignored while covered";

    ASSERT_GE(StepUntil([&] { return !chat->isFadding(); }, 60 * 5), 0);
    EXPECT_NEAR(static_cast<double>(world.time().frameCount - covered), 120.0, 2.0) << "one second out, one second in";
    EXPECT_TRUE(screen->interactable());
    // One change off and one back on. Between the two fades the screen must not become
    // interactable even for a moment, which would show here as extra entries.
    EXPECT_THAT(screen->interactableChanges, ElementsAre(false, true));
    EXPECT_FALSE(LoggedNode(40006600)) << "the walk moves on only after both fades";
    EXPECT_GE(StepUntil([&] { return LoggedNode(40006600); }, 60 * 2), 0);
}

// --- Starting the view afresh ---------------------------------------------------

TEST_F(ChatWalk, SnapToTopScrollsTheRowsOutAndTheNextOnesComeInFromTheTop) {
    StartAt(40006700);
    ASSERT_GE(StepUntil([&] { return chat->isSnaptoTopPoc(); }, 60 * 3), 0) << JoinedErrors();
    const float tabHeight = chat->RectTransform()->rect().height;
    // The tab's height and the last node's rows, whose share the reload gives
    // back (up to the rounding up of each step).
    EXPECT_NEAR(list().paddingBottom(), tabHeight, 1.0f);
    EXPECT_EQ(list().FirstVisibleRowIndex(), -1) << "the rows so far have scrolled out above";
    // The same 30 units that pause the walk in the scrolling test. During a fresh start the view
    // is moved past the old rows anyway, so a distance from the bottom must not be read as the
    // player scrolling up.
    list().SetScrollPosition(list().ScrollPosition() - 30.0f);
    Step();
    EXPECT_TRUE(chat->IsRunningOn()) << "scrolling does not pause during a fresh start";

    ASSERT_GE(StepUntil([&] { return LoggedNode(40006900); }, 60 * 3), 0);
    Step(2);
    // The new node logs its speaker row and then its line, so the speaker row is the last but one.
    // The assertion on the next line guards this, as the offsets below mean nothing for another
    // row.
    const int nameRow = chat->ChatDataLastIndex() - 1;
    ASSERT_TRUE(log()[static_cast<std::size_t>(nameRow)].isNameCell);
    EXPECT_EQ(list().FirstVisibleRowIndex(), nameRow) << "the new node starts at the top of the view";
    // Within the units the padding's rounding up adds at each step.
    EXPECT_NEAR(list().GetRowOffset(nameRow) - list().ScrollPosition(), 0.0f, 3.0f);
    EXPECT_FALSE(chat->isSnaptoTopPoc()) << "the next node ends the fresh start";
}

// --- Overlay nodes --------------------------------------------------------------

TEST_F(ChatWalk, OverlayNodesShowOverTheLogAndLogWhatTheyShould) {
    // A monologue, a forced picture, a focused line and an animation whose
    // overlay moves the walk on when the clip ends.
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "40008000,1,2,12,403,0,40008100,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008100,0,9,0,0,0,40008200,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008200,1,11,12,403,0,40008300,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008300,0,3,0,0,0,40008400,0,0,,0,0,,0,0,,0,0,,0.5\n"
            "40008400,2,1,10,400,0,,0,0,,0,0,,0,0,,0,0,,0.5\n");
    LoadCsv(TableKind::ChatLanguage,
            "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
            "40008000,,혼잣말,Thinking aloud,,,,,,,,,,,,\n"
            "40008100,,end_dark,end_dark,end_dark,end_dark,end_dark,end_dark,end_dark,end_dark,end_dark,end_dark,"
            "end_dark,end_dark,end_dark,end_dark\n"
            "40008200,,잘 들어,Listen closely,,,,,,,,,,,,\n"
            "40008300,,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,"
            "anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,anim_lamp_lit,"
            "anim_lamp_lit\n"
            "40008400,,끝,The end,,,,,,,,,,,,\n");
    // The overlay kinds in the order seen, with repeats in a row dropped. Other states, such as no
    // overlay, land here too, so the check below asks only that the four kinds are among them.
    std::vector<ePopoverUI> kinds;
    bool focusRoom = false;
    StartAt(40008000);
    for (int frame = 0; frame < 60 * 20 && !LoggedNode(40008400); ++frame) {
        Step();
        if (kinds.empty() || kinds.back() != chat->popoverUI()) kinds.push_back(chat->popoverUI());
        if (chat->popoverUI() == ePopoverUI::focusedChatPopoverUIComponent && !focusRoom) {
            // The room is raised for the overlay, then the reload gives back
            // the share of the rows the log ended with.
            const auto& focus = *chat->focusedChatPopoverUIComponent;
            // The share given back is the last row and, if it has one, the speaker row directly
            // above it.
            float lastRows = log().back().height;
            if (log().size() >= 2 && log()[log().size() - 2].isNameCell) lastRows += log()[log().size() - 2].height;
            // The overlay needs its picture height plus padding, rounded up, less those last rows,
            // and never less than the default padding. If it needs 640 and the last rows are 250
            // high, 390 remain, or the default if that is larger.
            const float expected = std::max(static_cast<float>(chat->defaultScrollerBottomPadding()),
                                            std::ceil(focus.imageFixedHeight + focus.contentPadding) - lastRows);
            EXPECT_NEAR(list().paddingBottom(), expected, 1.0f);
            focusRoom = true;
        }
    }
    // Proves that the animation's overlay moved the walk on when its clip ended, since 40008400
    // comes after it.
    ASSERT_TRUE(LoggedNode(40008400)) << JoinedErrors();
    EXPECT_THAT(kinds, ::testing::IsSupersetOf({ePopoverUI::monologPopoverUIComponent,
                                                ePopoverUI::imagePopoverUIComponent,
                                                ePopoverUI::focusedChatPopoverUIComponent,
                                                ePopoverUI::animationPopoverUIComponent}));
    EXPECT_TRUE(focusRoom) << "the focus overlay was shown";
    EXPECT_FALSE(LoggedNode(40008000)) << "a monologue adds no row";
    EXPECT_TRUE(LoggedNode(40008100));
    EXPECT_TRUE(LoggedNode(40008200));
    EXPECT_TRUE(LoggedNode(40008300));
    EXPECT_FALSE(chat->monologPopoverUIComponent->IsShown());
    EXPECT_FALSE(chat->animationPopoverUIComponent->IsShown()) << "the next node closed the overlay";
}

TEST_F(ChatWalk, RowsLaidOutWhileTheScrollIsLockedStillEndAtTheBottom) {
    // The view is locked for the player under a forced picture and under a
    // fade-out; the rows laid out then (the picture's own row when the next
    // line closes it, lines logged under the cover) must still bring the view
    // to the bottom, or the walk takes it for a scroll up and pauses.
    std::string nodes =
        "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
        "param2,value2,command3,param3,value3,command4,param4,value4,delay\n";
    std::string lines = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    // Adds a node and its text together, so that no id is without a row in either table. A next id
    // of 0 becomes an empty list, which ends the walk. The slots string must fill all twelve
    // command fields, and the text must hold no comma, as it is written without quotes and would
    // shift the columns.
    auto line = [&](int id, int position, int type, int next, const std::string& slots, const std::string& text) {
        const bool speaker = type == 1;
        nodes += std::to_string(id) + "," + std::to_string(position) + "," + std::to_string(type) + "," +
                 (speaker ? "12,403" : "0,0") + ",0," + (next ? std::to_string(next) : "") + "," + slots + ",0.3\n";
        lines += std::to_string(id) + ",," + text + "," + text + ",,,,,,,,,,,,\n";
    };
    const std::string none = "0,0,,0,0,,0,0,,0,0,";
    // Enough lines to fill the view, then the locked stretch, then two lines.
    struct Case {
        const char* what;
        int first;
    };
    const Case cases[] = {{"forced picture", 40008700}, {"fade-out", 40008800}};
    for (const Case& c : cases) {
        // Twelve lines with the ids first to first + 11, each leading to the next; the last leads
        // to first + 12, where the locked stretch begins. The view must be full by then, because a
        // log shorter than the view has no bottom to fall behind.
        for (int k = 0; k < 12; ++k) {
            line(c.first + k, 1, 1, c.first + k + 1, none, "A line long enough to take two rows of the bubble " + std::to_string(k));
        }
        const int locked = c.first + 12;
        if (c.first == 40008700) {
            nodes += std::to_string(locked) + ",0,9,0,0,0," + std::to_string(locked + 1) + "," + none + ",0.3\n";
            lines += std::to_string(locked) + ",,end_dark,end_dark,,,,,,,,,,,,\n";
            line(locked + 1, 1, 1, locked + 2, none, "After the picture");
            line(locked + 2, 1, 1, locked + 3, none, "Still going");
        } else {
            line(locked, 0, 0, locked + 1, "14,20,0,0,0,,0,0,,0,0,", "");
            line(locked + 1, 1, 1, locked + 2, none, "Under the cover");
            line(locked + 2, 0, 0, locked + 3, "14,19,0,0,0,,0,0,,0,0,", "");
        }
        line(locked + 3, 1, 1, locked + 4, none, "Then one more");
        line(locked + 4, 1, 1, 0, none, "And the last");
    }
    LoadCsv(TableKind::ChatData, nodes);
    LoadCsv(TableKind::ChatLanguage, lines);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chat->Initialize();
        StartAt(c.first);
        // Twelve lines fill the view, the locked stretch takes first + 12 to first + 14 and two
        // lines follow, so the last id is first + 16: 40008716 and 40008816.
        const int last = c.first + 16;
        // A wrong pause shows up here as a timeout. Seventeen delays of 0.3 s are about five
        // seconds, far below the limit of thirty, and the message names the node on which the walk
        // stopped.
        ASSERT_GE(StepUntil([&] { return LoggedNode(last); }, 60 * 30), 0)
            << "the walk stopped at " << DataManager::Id() << JoinedErrors();
        Step(2);
        EXPECT_TRUE(chat->IsRunningOn()) << "no pause for a scroll up that never was";
        EXPECT_FALSE(chat->IsScrolled());
        EXPECT_EQ(list().LastVisibleRowIndex(), chat->ChatDataLastIndex());
        chat->StopAllCoroutines();
    }
}

// --- Content errors -------------------------------------------------------------

TEST_F(ChatWalk, ContentErrorsAreReportedAndTheWalkGoesOn) {
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
            "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
            "40009100,0,0,0,0,0,40009200,1,1,999,0,0,,0,0,,0,0,,0\n"
            "40009200,0,0,0,0,0,40009300,42,1,5,7,1,,0,0,,0,0,,0\n"
            "40009300,0,0,0,0,1,,7,1,,0,0,,0,0,,0,0,,0\n"
            "40009400,0,15,0,0,0,40009100,0,0,,0,0,,0,0,,0,0,,0\n");
    // One walk passes three faulty nodes. 40009100 fails its condition with only one next id and
    // still goes on to 40009200, whose unknown command is skipped, and then 40009300 has nothing
    // to draw from and ends there.
    StartAt(40009100);
    ASSERT_GE(StepUntil([&] { return DataManager::GetEventContains(40009300); }, 120), 0) << JoinedErrors();
    Step(10);
    EXPECT_EQ(DataManager::Id(), 40009300) << "a random node without next ids runs its commands and stops";
    EXPECT_TRUE(DataManager::GetEventContains(40009200)) << "the slot after an unknown command still runs";
    // Two reports in the order of the walk. The third node adds none: a random node without next
    // ids is an end and not an error.
    ASSERT_EQ(errors.size(), 2u) << JoinedErrors();
    EXPECT_THAT(errors[0], HasSubstr("40009100")) << "a failed condition without a second next id";
    EXPECT_THAT(errors[1], HasSubstr("42")) << "a command outside the table";

    errors.clear();
    StartAt(40009400);
    Step(30);
    EXPECT_EQ(DataManager::Id(), 40009400) << "a type outside the table stops the walk";
    // The node is reported once, though thirty frames have passed, so the walk stopped on it and
    // did not try it again each frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("type 15"));
    errors.clear();
    // No table holds this id, so the walk must report it by number instead of reading a missing
    // row.
    StartAt(40009999);
    Step(2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("40009999"));
}

}  // namespace
}  // namespace vela::story_test
