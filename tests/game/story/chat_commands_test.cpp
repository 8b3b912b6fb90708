// The command slots of a story node: every command's condition and every
// command/parameter action, the value formats they read (numbers with signs
// and blanks, pairs, names) and how long each action takes, run through the
// real handlers on the chat tab against the real progress store, notice
// queues and sound library (null audio backend).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "game/content/command_value.h"
#include "game/content/tag_vocabulary.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_notices.h"
#include "game/services/notification_queue.h"
#include "game/story/chat_ui_component.h"
#include "tests/game/story/chat_test_fixture.h"

namespace vela::story_test {
namespace {

using ::testing::HasSubstr;
using C = Command;
using P = Parameter;

// Fixture for the command tests. It reaches the handlers through the chat tab's CommandFor, as a
// condition asked with Holds or as an action run to its end with Run. The int overload of Run also
// takes numbers that have no Command name.
class ChatCommands : public ChatFixture {
protected:
    // The current node's id, which several tests rely on: it is the ID in the reported error text,
    // and the event that Set, Add and Sub Event fall back to when their value is not a number.
    ChatCommands() { DataManager::Id(40000100); }

    // Asks the condition only: no coroutine starts and no frame passes, so the answer reflects the
    // store exactly as the test left it.
    bool Holds(C command, P parameter, std::string_view value) const {
        return chat->CommandFor(static_cast<int>(command)).Condition(static_cast<int>(parameter), value);
    }

    // Runs the action on the chat tab; the frames until it ended.
    int Run(C command, P parameter, std::string value) { return Run(static_cast<int>(command), parameter, value); }
    // Counts frames by stepping the world one at a time while the routine is alive. The result is
    // part of what the tests check: 1 for an ordinary action, 0 for one that is over as soon as it
    // has started.
    int Run(int command, P parameter, std::string value) {
        const ChatUIComponent::ICommand& handler = chat->CommandFor(command);
        // The routine runs on the chat component itself, since IsRunning is asked of the same
        // object below. The value is moved into Process, so it must not be read after this line.
        const orin::RoutineHandle routine =
            chat->StartCoroutine(handler.Process(*chat, static_cast<int>(parameter), std::move(value)));
        int frames = 0;
        // The check comes before the first Step, so a routine that already ended inside
        // StartCoroutine yields 0. The cap of 600 keeps a routine that never ends from hanging the
        // test; it then returns 600 and fails the comparison with 0 or 1.
        while (chat->IsRunning(routine) && frames < 600) {
            Step();
            ++frames;
        }
        return frames;
    }
};

// --- Value formats ----------------------------------------------------------------

TEST(CommandValue, NumbersAndPairs) {
    struct Case {
        const char* text;
        std::optional<int> number;
        std::optional<std::pair<int, int>> pair;
    };
    // No row expects both a number and a pair: "3,50" is a pair but no number, "7" a number but no
    // pair. The limits of int are included: 2147483647 parses, and one more gives nothing instead
    // of wrapping. The lowest int is written as -2147483647 - 1 because the literal 2147483648
    // does not fit an int before the minus is applied.
    const Case cases[] = {
        {"7", 7, std::nullopt},
        {" 7 ", 7, std::nullopt},
        {"\t+7\r\n", 7, std::nullopt},
        {"-7", -7, std::nullopt},
        {"2147483647", 2147483647, std::nullopt},
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"7a", std::nullopt, std::nullopt},
        {"7 7", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"3,50", std::nullopt, std::pair{3, 50}},
        {"3, 50", std::nullopt, std::pair{3, 50}},
        {" 3 , -50 ", std::nullopt, std::pair{3, -50}},
        {"3,", std::nullopt, std::nullopt},
        {",50", std::nullopt, std::nullopt},
        {"3,50,1", std::nullopt, std::nullopt},
        {"3;50", std::nullopt, std::nullopt},
    };
    // Both parsers read every text, so each row also proves that the other parser refuses it.
    for (const Case& c : cases) {
        EXPECT_EQ(CommandValue::Number(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(CommandValue::Pair(c.text), c.pair) << '"' << c.text << '"';
    }
    // The fallback comes back unchanged when the text is not a number.
    EXPECT_EQ(CommandValue::NumberOr("x", 40000100), 40000100);
}

// --- Conditions -------------------------------------------------------------------

TEST_F(ChatCommands, ContainsTestsEachKindOfProgress) {
    // One kind of progress per row. The condition has to fail before reach runs, so a row needs an
    // id that nothing earlier has set.
    struct Case {
        const char* what;
        P parameter;
        const char* value;
        std::function<void()> reach;  // makes the condition hold
        std::function<void()> undo;   // makes it fail again, if the kind can
    };
    // The undo of the history row sets the disabled mark and leaves the history state alone, so
    // Contains has to look at both. Achievement and route have no undo and end their row still
    // reached.
    const Case cases[] = {
        {"event", P::Event, "12", [] { DataManager::SetEventContains(12); }, [] { DataManager::UnsetEventContains(12); }},
        {"achievement", P::Achievement, "2001", [] { DataManager::SetAchievementState(2001, true); }, nullptr},
        {"history, unless a checkpoint disabled it", P::History, "23001",
         [] { DataManager::SetHistoryState(23001, true); }, [] { DataManager::SetHistoryDisableState(23001, true); }},
        {"route", P::Route, "4100", [] { DataManager::SetRouteState(4100, true); }, nullptr},
        {"character met and not locked again", P::Character, "2", [] { DataManager::SetCharacterUnLock(2); },
         [] { DataManager::SetCharacterLock(2); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Holds(C::Contains, c.parameter, c.value)) << c.what;
        c.reach();
        EXPECT_TRUE(Holds(C::Contains, c.parameter, c.value)) << c.what;
        // Builds " +12 " from "12": the sign and the blanks must not change which id is looked up.
        EXPECT_TRUE(Holds(C::Contains, c.parameter, std::string(" +") + c.value + " ")) << c.what << ", signed, blanks";
        if (c.undo) {
            c.undo();
            EXPECT_FALSE(Holds(C::Contains, c.parameter, c.value)) << c.what;
        }
    }
    // Nothing was set for this parameter, so the result comes from the parameter being outside the
    // tested kinds, not from the store.
    EXPECT_TRUE(Holds(C::Contains, P::BGM, "5")) << "other parameters hold";
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// Event 0 is set first on purpose. If a bad value were read as 0, the condition would find that
// event and hold, so the false result shows that the value itself was refused.
TEST_F(ChatCommands, ContainsWithAValueThatIsNotANumberFailsAndIsReported) {
    DataManager::SetEventContains(0);
    // Covers empty text, letters, digits with a tail, a number too large for an int, and a pair
    // where a single number is expected.
    for (const char* value : {"", "abc", "12a", "99999999999", "3,4"}) {
        // Emptied for each value, so the match below demands exactly one report per call. The
        // message is compared whole, spelling included.
        errors.clear();
        EXPECT_FALSE(Holds(C::Contains, P::Event, value)) << '"' << value << '"';
        EXPECT_THAT(errors, ::testing::ElementsAre("CheckCondition vlaue wrong!!!/ID:40000100")) << '"' << value << '"';
    }
}

// The value is a character id and an amount, or two character ids with CharToChar. Unlike
// Contains, a malformed value fails without reporting an error, which the last line checks.
TEST_F(ChatCommands, AffinityComparisonsTakeAPair) {
    DataManager::SetCharacterStat(3, 50);
    struct Case {
        const char* value;
        bool holds;
    };
    // Character 3 stands at 50, so "3,50" holds and "3,49" does not. Blanks around either part are
    // accepted; a missing part, a third part or another separator is not.
    const Case is[] = {{"3,50", true}, {"3, 50", true}, {" 3 ,50 ", true}, {"3,49", false},
                       {"3", false},   {"3,50,1", false}, {"3;50", false}, {"", false}};
    for (const Case& c : is) EXPECT_EQ(Holds(C::Is, P::Character, c.value), c.holds) << '"' << c.value << '"';

    // Runs one past the limit to catch an off-by-one in any comparison. At 40 only the two
    // "OrEqual" forms hold; at 41 Bigger holds as well and LessOrEqual no longer does.
    for (int stat = 0; stat <= 41; ++stat) {
        DataManager::SetCharacterStat(2, stat);
        EXPECT_EQ(Holds(C::LessOrEqual, P::Character, "2,40"), stat <= 40) << stat;
        EXPECT_EQ(Holds(C::Less, P::Character, "2,40"), stat < 40) << stat;
        EXPECT_EQ(Holds(C::Bigger, P::Character, "2,40"), stat > 40) << stat;
        EXPECT_EQ(Holds(C::BiggerOrEqual, P::Character, "2,40"), stat >= 40) << stat;
    }

    // The stats given to characters 1 and 2, and the expected answers for the value "1,2". The
    // first id is the left operand: with 30 and 20, Bigger asks whether 30 > 20.
    struct Pair {
        int first, second;
        bool is, bigger, biggerOrEqual, less, lessOrEqual;
    };
    const Pair pairs[] = {{30, 20, false, true, true, false, false},
                          {20, 20, true, false, true, false, true},
                          {10, 20, false, false, false, true, true}};
    for (const Pair& p : pairs) {
        DataManager::SetCharacterStat(1, p.first);
        DataManager::SetCharacterStat(2, p.second);
        EXPECT_EQ(Holds(C::Is, P::CharToChar, "1,2"), p.is) << p.first << " vs " << p.second;
        EXPECT_EQ(Holds(C::Bigger, P::CharToChar, "1,2"), p.bigger) << p.first << " vs " << p.second;
        EXPECT_EQ(Holds(C::BiggerOrEqual, P::CharToChar, "1,2"), p.biggerOrEqual) << p.first << " vs " << p.second;
        EXPECT_EQ(Holds(C::Less, P::CharToChar, "1,2"), p.less) << p.first << " vs " << p.second;
        EXPECT_EQ(Holds(C::LessOrEqual, P::CharToChar, "1,2"), p.lessOrEqual) << p.first << " vs " << p.second;
    }

    // The pair is required even where the parameter gives nothing to compare: with Event, "1,2"
    // holds and "1" fails.
    for (C c : {C::Is, C::Bigger, C::BiggerOrEqual, C::Less, C::LessOrEqual}) {
        EXPECT_TRUE(Holds(c, P::Event, "1,2")) << "other parameters hold";
        EXPECT_FALSE(Holds(c, P::Event, "1")) << "a value that is not a pair fails";
    }
    EXPECT_THAT(errors, ::testing::IsEmpty());
}

// A slot that carries an action passes the condition check whatever its value, including text the
// action itself could not read.
TEST_F(ChatCommands, ActionCommandsHoldAsConditions) {
    for (C c : {C::None, C::Unlock, C::Show, C::Set, C::Play, C::Stop, C::Add, C::Sub, C::Transite, C::SnapToTop,
                C::Insert, C::Disable, C::Param}) {
        for (const char* value : {"", "x", "1,2", "5"}) {
            EXPECT_TRUE(Holds(c, P::Event, value)) << static_cast<int>(c) << " \"" << value << '"';
        }
    }
    // CommandFor has to return a usable handler for any int, here one above the table and one
    // below it.
    EXPECT_TRUE(chat->CommandFor(42).Condition(static_cast<int>(P::Event), "")) << "outside the table: as None";
    EXPECT_TRUE(chat->CommandFor(-1).Condition(static_cast<int>(P::Event), ""));
}

// --- Actions ------------------------------------------------------------------------

TEST_F(ChatCommands, ProgressActionsChangeTheStoreAndTakeOneFrame) {
    // A known starting route, so that finding 4100 later proves the Set Route row changed it.
    DataManager::Route(4000);
    struct Case {
        const char* what;
        C command;
        P parameter;
        const char* value;
        std::function<void()> before;
        std::function<bool()> done;
    };
    // The rows share one store and build on each other, so their order matters. Set Route leaves
    // 4100 for the row that ignores "4001a", Set Character leaves 130 for the row without a pair,
    // and character 3 goes from 0 + 130, clamped to 100, to 50 - 30 = 20, and then 20 - 30,
    // clamped to 0.
    const Case cases[] = {
        {"Unlock Achievement", C::Unlock, P::Achievement, "2001", nullptr,
         [] { return DataManager::GetAchievementState(2001); }},
        {"Unlock History clears the disabled mark", C::Unlock, P::History, "23001",
         [] { DataManager::SetHistoryDisableState(23001, true); },
         [] { return DataManager::GetHistoryState(23001) && !DataManager::GetHistoryDisableState(23001); }},
        {"Unlock Character", C::Unlock, P::Character, "2", nullptr, [] { return DataManager::GetCharacterActivate(2); }},
        {"Unlock Character after a lock", C::Unlock, P::Character, "2", [] { DataManager::SetCharacterLock(2); },
         [] { return DataManager::GetCharacterActivate(2); }},
        {"Unlock AchievementHint", C::Unlock, P::AchievementHint, "2002", nullptr,
         [] { return DataManager::GetAchievementHintState(2002); }},
        {"Unlock HistoryHint", C::Unlock, P::HistoryHint, "23002", nullptr,
         [] { return DataManager::GetHistoryHintState(23002); }},
        {"Unlock CharacterInfo", C::Unlock, P::CharacterInfo, "7", nullptr,
         [] {
             // Kept in a local so that begin and end belong to the same list.
             const std::vector<int> list = DataManager::GetCharacterInfoAddList();
             return std::find(list.begin(), list.end(), 7) != list.end();
         }},
        {"Unlock with a value that is not a number takes 0", C::Unlock, P::Achievement, "first", nullptr,
         [] { return DataManager::GetAchievementState(0); }},
        {"Disable Character", C::Disable, P::Character, "1", [] { DataManager::SetCharacterUnLock(1); },
         [] { return DataManager::GetCharacterLock(1) && !DataManager::GetCharacterActivate(1); }},
        {"Disable History", C::Disable, P::History, "23000", [] { DataManager::SetHistoryState(23000, true); },
         [] { return DataManager::GetHistoryDisableState(23000); }},
        {"Set Event", C::Set, P::Event, "12", nullptr, [] { return DataManager::GetEventContains(12); }},
        {"Set Event without a number takes the current node", C::Set, P::Event, "", nullptr,
         [] { return DataManager::GetEventContains(40000100); }},
        {"Set Route", C::Set, P::Route, " 4100", nullptr,
         [] { return DataManager::Route() == 4100 && DataManager::GetRouteState(4100); }},
        {"Set Route ignores a value that is not a number", C::Set, P::Route, "4001a", nullptr,
         [] { return DataManager::Route() == 4100 && !DataManager::GetRouteState(4001); }},
        {"Set Character stores the value unclamped", C::Set, P::Character, "1,130", nullptr,
         [] { return DataManager::GetCharacterStat(1) == 130; }},
        {"Set Character needs a pair", C::Set, P::Character, "1", nullptr,
         [] { return DataManager::GetCharacterStat(1) == 130; }},
        {"Add Character clamps to 100", C::Add, P::Character, "3,130", [] { DataManager::SetCharacterStat(3, 0); },
         [] { return DataManager::GetCharacterStat(3) == 100; }},
        {"Add Character with a malformed pair does nothing", C::Add, P::Character, "3,x", nullptr,
         [] { return DataManager::GetCharacterStat(3) == 100; }},
        {"Add Event without a number takes the current node", C::Add, P::Event, "", [] {
             // The earlier Set Event row left this event in the store; without removing it, the
             // Add row would pass even if Add did nothing.
             DataManager::UnsetEventContains(40000100);
         },
         [] { return DataManager::GetEventContains(40000100); }},
        {"Sub Character", C::Sub, P::Character, "3, 30", [] { DataManager::SetCharacterStat(3, 50); },
         [] { return DataManager::GetCharacterStat(3) == 20; }},
        {"Sub Character clamps to 0", C::Sub, P::Character, "3,30", nullptr,
         [] { return DataManager::GetCharacterStat(3) == 0; }},
        {"Sub Event", C::Sub, P::Event, "12", nullptr, [] { return !DataManager::GetEventContains(12); }},
        {"Sub Event without a number takes the current node", C::Sub, P::Event, "-", nullptr,
         [] { return !DataManager::GetEventContains(40000100); }},
        {"a parameter the command does not know does nothing", C::Unlock, P::BGM, "2000", nullptr,
         [] { return !DataManager::GetAchievementState(2000); }},
    };
    for (const Case& c : cases) {
        if (c.before) c.before();
        // One frame is expected of each row, including those whose value or parameter makes the
        // action do nothing.
        EXPECT_EQ(Run(c.command, c.parameter, c.value), 1) << c.what;
        EXPECT_TRUE(c.done()) << c.what;
    }
}

TEST_F(ChatCommands, NoticesOfUnlocksAffinitiesAndSystemMessages) {
    // Both queues are emptied first because the matches below are exact: a notice left from before
    // would fail them.
    ProgressNotices::Get().TakePending();
    NotificationQueue::Get().Clear();
    Run(C::Unlock, P::Achievement, "2002");
    // The repeat must add no second notice, as the achievement is already unlocked.
    Run(C::Unlock, P::Achievement, "2002");
    // Set directly in the store, not through a command; neither call may show up among the
    // expected notices.
    DataManager::SetCharacterUnLock(1);
    DataManager::SetCharacterStat(1, 0);
    // The stat stops at 100, but the notice carries the requested 130. The subtraction that
    // follows is reported with its sign, as -3.
    Run(C::Add, P::Character, "1,130");
    Run(C::Sub, P::Character, "1,3");
    using K = ProgressNotices::Kind;
    EXPECT_THAT(ProgressNotices::Get().TakePending(),
                ::testing::ElementsAre(ProgressNotices::Notice{K::AchievementUnlocked, 2002, 0},
                                       ProgressNotices::Notice{K::StatChanged, 1, 130},
                                       ProgressNotices::Notice{K::StatChanged, 1, -3}))
        << "one notice per first unlock; the change as asked for";

    EXPECT_EQ(Run(C::Show, P::PushAlram, "2"), 1);
    // Not a number, so text code 0 is shown. The message is still queued, not dropped.
    Run(C::Show, P::PushAlram, "none");
    using M = NotificationQueue::MessageType;
    EXPECT_THAT(NotificationQueue::Get().messages(),
                ::testing::ElementsAre(NotificationQueue::MessageInfo{M::AlramMsg, 0, 0, "Achievements"},
                                       NotificationQueue::MessageInfo{M::AlramMsg, 0, 0, "Tap to continue"}))
        << "the text of the code, 0 when the value is not a number";
}

TEST_F(ChatCommands, BackgroundSetsTheStoreAndTheChatPicture) {
    EXPECT_EQ(Run(C::Set, P::Background, "bg_lighthouse_room"), 1);
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_lighthouse_room");
    // Stops the test here when no picture was set, since the next line reads through the pointer.
    ASSERT_NE(chat->backgroundImage->sprite(), nullptr);
    EXPECT_EQ(chat->backgroundImage->sprite()->name, "bg_lighthouse_room");
    EXPECT_EQ(chat->backgroundImage->color(), orin::Color::White());

    chat->SetBackGroundImg("");
    EXPECT_EQ(chat->backgroundImage->sprite()->name, "bg_lighthouse_room") << "an empty name changes nothing";
}

TEST_F(ChatCommands, MusicAndSoundsGoThroughTheSoundLibrary) {
    // The library takes ownership of the backend, so a plain pointer is kept before the move to
    // read the recorded events later.
    auto owned = std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 4);
    orin::audio::NullAudioBackend* backend = owned.get();
    orin::audio::SoundLibrary& library =
        orin::audio::SoundLibrary::Install(world, std::move(owned), SourceDir() + "/assets/resources");
    bool loaded = false;
    // The callback writes to a local of this test, and the commands below need the sounds loaded.
    // The assertion ends the test if loading has not finished within 30 frames.
    SoundManager::Init([&] { loaded = true; });
    ASSERT_GE(StepUntil([&] { return loaded; }, 30), 0);

    EXPECT_EQ(Run(C::Play, P::EFM, "efm_splash"), 1);
    // Run returned after a single frame; a few more pass before the backend's events are read.
    Step(3);
    const auto played = [&](std::string_view file) {
        for (const auto& e : backend->events()) {
            // Looks for the id anywhere in the file name, so the folder and extension do not
            // matter.
            if (e.kind == orin::audio::NullAudioBackend::EventKind::Play && e.file.find(file) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(played("efm_splash"));

    EXPECT_EQ(Run(C::Play, P::BGM, "bgm_island"), 1);
    ASSERT_TRUE(library.CurrentMusic().has_value());
    EXPECT_EQ(library.CurrentMusic()->id, "bgm_island");
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "bgm_island") << "resumes on the next start";

    // Stop takes no notice of its value: the music ends although "whatever" is not what was
    // playing, and the remembered track is cleared too.
    EXPECT_EQ(Run(C::Stop, P::BGM, "whatever"), 1);
    EXPECT_FALSE(library.CurrentMusic().has_value());
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "");

    // Comes after the stop, so the absence of music shows that this call started none.
    EXPECT_EQ(Run(C::Play, P::Event, "bgm_island"), 1) << "other parameters play nothing";
    EXPECT_FALSE(library.CurrentMusic().has_value());
}

TEST_F(ChatCommands, DataCarryingAndUnknownCommandsOnlyWaitAFrame) {
    // Plain ints, because 42 and -3 lie outside the command table and must behave like the
    // commands that do nothing here.
    for (int command : {0, 1, 9, 10, 11, 12, 13, 16, 18, 42, -3}) {
        EXPECT_EQ(Run(command, P::Event, "77"), 1) << command;
    }
    // The value 77 was passed with the Event parameter each time, so an event 77 in the store
    // would mean that one of these commands had acted on it.
    EXPECT_FALSE(DataManager::GetEventContains(77));
    // The one action in these tests that takes no frame. It must also leave the screen's
    // interactable state untouched, which the next line checks.
    EXPECT_EQ(Run(C::Transite, P::Event, "0"), 0) << "a fade with another parameter ends at once";
    EXPECT_TRUE(screen->interactableChanges.empty());
}

}  // namespace
}  // namespace vela::story_test
