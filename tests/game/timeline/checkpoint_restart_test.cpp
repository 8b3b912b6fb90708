// Restarts from the route map: what the checkpoint item and the checkpoint
// cell write, compared field by field on a fresh read of the save, the
// question before it, the fade and the chapter change after it, a chapter
// the game cannot load, and history entries a cut-short restart left behind.

#include <string>
#include <vector>

#include "engine/net/net_settings.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/timeline/checkpoint_restart.h"
#include "game/timeline/time_line_route_item.h"
#include "game/timeline/time_line_route_pop_ui.h"
#include "timeline_fixture.h"

namespace vela::timeline_test {
namespace {

// The story state a restart writes, as read back from the save files.
struct Saved {
    int id = 0;
    std::vector<int> stats;  // characters 1..5
    std::vector<int> events;
    bool character3Locked = false;
    bool history23008Disabled = false;
    std::string music;
    std::size_t logSize = 0;

    bool operator==(const Saved&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Saved& s) {
    os << "id " << s.id << " stats";
    for (int v : s.stats) os << ' ' << v;
    os << " events";
    for (int e : s.events) os << ' ' << e;
    return os << " lock3 " << s.character3Locked << " hist " << s.history23008Disabled << " music '" << s.music
              << "' log " << s.logSize;
}

class CheckpointRestartTest : public TimelineFixture {
protected:
    void SetUp() override {
        Boot();
        orin::net::Settings().fileRoot = std::string(VELA_BINARY_DIR) + "/data";
        Seed();
    }

    static void Seed() {
        // A player well into chapter 5.
        DataManager::Id(50000700);
        DataManager::SetCharacterUnLock(3);
        for (int c = 1; c <= 5; ++c) DataManager::SetCharacterStat(c, 40 + c);
        for (int e : {3001, 3777, 40000480}) DataManager::SetEventContains(e);
        DataManager::SetBackgroundMusicHistory("bgm_storm");
        DataManager::SetHistoryDisableState(23008, false);
        DataManager::SaveGameDataToAutoSavedGameData();
        DataManager::SaveChatData(std::vector<SavedChatData>{SavedChatData(50000650, false), SavedChatData(50000660, true)});
    }

    static Saved ReadBack() {
        DataManager::LoadGameDataFromAutoSavedGameData();
        Saved s;
        s.id = DataManager::Id();
        for (int c = 1; c <= 5; ++c) s.stats.push_back(DataManager::GetCharacterStat(c));
        for (int e : {3001, 3002, 3003, 3004, 3005, 3009, 3777, 40000480}) {
            if (DataManager::GetEventContains(e)) s.events.push_back(e);
        }
        s.character3Locked = DataManager::GetCharacterLock(3);
        s.history23008Disabled = DataManager::GetHistoryDisableState(23008);
        s.music = DataManager::GetBackgroundMusicHistory();
        std::vector<SavedChatData> log;
        DataManager::LoadChatData(log);
        s.logSize = log.size();
        return s;
    }

    // Answers the question on top with yes.
    void Yes() {
        PopupMessage* box = ShownMessage();
        ASSERT_TRUE(box) << "no question was asked";
        box->buttons[0].Get()->onClick.Invoke();
    }
};

TEST_F(CheckpointRestartTest, BothEntryPointsWriteWhatTheirPartApplies) {
    const Checkpoint* checkpoint = DataBaseManager::Ins()->GetCheckpoint(36);
    ASSERT_TRUE(checkpoint);
    struct Case {
        const char* name;
        DataManager::Restart restart;
        Saved expected;
    };
    constexpr int d = Define::DefaultStat;
    const Case cases[] = {
        {"checkpoint item 36", CheckpointRestart::FromCheckpoint(*checkpoint),
         {50000420, {25, 20, 10, d, d}, {3001, 3002, 3003, 3009, 40000480}, false, true, "", 0}},
        {"checkpoint cell", CheckpointRestart::ToNode(40000100), {40000100, {d, d, d, d, d}, {}, false, false, "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seed();
        app->SetInteractable(true);  // the chapter change of the last case gives the input back
        app->calls.clear();
        CheckpointRestart::Confirm(Lang(Define::GOTO_CHECK_POINT), c.restart);
        PopupMessage* box = ShownMessage();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->mainText.Get()->text(), Lang(Define::GOTO_CHECK_POINT));
        EXPECT_EQ(DataManager::Id(), 50000700) << "nothing changes before the answer";
        Yes();
        EXPECT_EQ(app->calls, (Steps{"NotInteractable"}));
        Seconds(1.05);
        EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc " + std::to_string(c.expected.id)}));
        EXPECT_EQ(ReadBack(), c.expected);
    }
}

TEST_F(CheckpointRestartTest, ACheckpointItemLocksTheCharactersItNames) {
    const Checkpoint* checkpoint = DataBaseManager::Ins()->GetCheckpoint(35);
    ASSERT_TRUE(checkpoint);
    ASSERT_TRUE(CheckpointRestart::Run(CheckpointRestart::FromCheckpoint(*checkpoint)));
    const Saved s = ReadBack();
    EXPECT_EQ(s.id, 40000340);
    EXPECT_TRUE(s.character3Locked);
    EXPECT_EQ(s.stats, (std::vector<int>{20, 20, 10, Define::DefaultStat, Define::DefaultStat}));
    EXPECT_EQ(s.events, (std::vector<int>{3001, 3002, 3003, 3009}));
}

TEST_F(CheckpointRestartTest, NoAnswersNothingAndAScreenWithoutInputAsksNothing) {
    CheckpointRestart::Confirm(Lang(Define::GOTO_CHECK_POINT), CheckpointRestart::ToNode(10000100));
    PopupMessage* box = ShownMessage();
    ASSERT_TRUE(box);
    box->buttons[1].Get()->onClick.Invoke();
    Seconds(1.1);
    EXPECT_EQ(ShownMessage(), nullptr);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_EQ(ReadBack().id, 50000700);

    app->SetInteractable(false);
    app->calls.clear();
    CheckpointRestart::Confirm(Lang(Define::GOTO_CHECK_POINT), CheckpointRestart::ToNode(10000100));
    EXPECT_EQ(ShownMessage(), nullptr);
}

TEST_F(CheckpointRestartTest, AChapterThatCannotBeLoadedKeepsTheProgress) {
    const Saved before = ReadBack();
    errors.clear();
    EXPECT_TRUE(CheckpointRestart::CanLoadChapterOf(50000420));
    // Chapter 9 has a loader but no tables in the sample game.
    EXPECT_FALSE(CheckpointRestart::CanLoadChapterOf(90000100));
    EXPECT_FALSE(CheckpointRestart::Run(CheckpointRestart::ToNode(990000100)));
    EXPECT_FALSE(CheckpointRestart::Run(CheckpointRestart::ToNode(0)));
    EXPECT_NE(JoinedErrors().find("the chapter of node 990000100 cannot be loaded"), std::string::npos)
        << JoinedErrors();
    Seconds(1.1);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_EQ(ReadBack(), before);
}

TEST_F(CheckpointRestartTest, HistoryEntriesOfACutShortRestartAreDisabledAtTheNextStart) {
    // The restart's save point carries them; the power went before the
    // collectibles file took them.
    orin::storage::Status s =
        ProgressStorage::Get().saves().SetIntList(DataManager::AUTO_SAVED_GAME_DATA, "RestartHistoryDisable", {23009});
    ASSERT_TRUE(s.ok());
    EXPECT_FALSE(DataManager::GetHistoryDisableState(23009));
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_TRUE(DataManager::GetHistoryDisableState(23009));
    EXPECT_FALSE(ProgressStorage::Get().saves().KeyExists(DataManager::AUTO_SAVED_GAME_DATA, "RestartHistoryDisable"));
}

TEST_F(CheckpointRestartTest, TheCheckpointPageRestartsFromItsItem) {
    DataManager::SetRouteState(4004, true);
    auto* pop = Build<TimeLineRoutePopUI>("Prefabs/GameUI/TimeLineRoutePopUI");
    ASSERT_TRUE(pop);
    pop->Initialize();
    pop->Show(4);
    ASSERT_EQ(pop->items().size(), 2u);
    TimeLineRouteItem* item = pop->items()[1].Get();
    EXPECT_EQ(item->data().num, 37);
    item->OnBtnClick();
    Yes();
    Seconds(1.05);
    EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc 40000100"}));
    EXPECT_EQ(ReadBack().id, 40000100);
}

}  // namespace
}  // namespace vela::timeline_test
