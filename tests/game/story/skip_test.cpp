// The read memory as the walk fills it, and the fast-forward on the real
// chat tab: where it stops (the first node it may not skip, a choice, an
// outcome, a tap), that the commands of skipped nodes all run and their
// sounds do not, the marks on answers taken before, and how few frames a
// skipped line costs.

#include <gtest/gtest.h>

#include "chat_test_fixture.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "game/media/sound_manager.h"
#include "game/progress/read_memory.h"
#include "game/story/select_cell.h"
#include "game/story/story_skip.h"

namespace vela::story_test {
namespace {

// A speaker's run of lines with a sound, a background, an affinity, an
// event, a blank and a monologue in it, then a choice whose first answer
// leads on to a death.
constexpr std::string_view kChain =
    "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
    "param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
    "40007000,1,1,12,403,0,40007010,5,9,efm_splash,0,0,,0,0,,0,0,,1\n"
    "40007010,1,1,12,403,0,40007020,4,18,bg_night,7,10,\"2,15\",0,0,,0,0,,1\n"
    "40007020,0,0,0,0,0,40007030,7,1,7001,0,0,,0,0,,0,0,,1\n"
    "40007030,1,2,12,403,0,40007040,0,0,,0,0,,0,0,,0,0,,1\n"
    "40007040,2,1,10,400,0,40007050,0,0,,0,0,,0,0,,0,0,,1\n"
    "40007050,2,1,10,400,0,40007060,0,0,,0,0,,0,0,,0,0,,1\n"
    "40007060,0,4,0,0,0,\"40007070,40007070,40007080,40007080\",0,0,\"0,0\",0,0,,0,0,,0,0,,1\n"
    "40007070,0,0,0,0,0,,3,6,620,0,0,,0,0,,0,0,,1\n"
    "40007080,2,1,10,400,0,,0,0,,0,0,,0,0,,0,0,,1\n";

constexpr int kChain0 = 40007000;
constexpr int kChoice = 40007060;
constexpr int kDeath = 40007070;

class SkipTest : public ChatFixture {
protected:
    SkipTest() {
        LoadCsv(TableKind::ChatData, kChain);
        LoadCsv(TableKind::ChatLanguage,
                "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
                "40007000,,하나,One,,,,,,,,,,,,\n"
                "40007010,,둘,Two,,,,,,,,,,,,\n"
                "40007030,,생각,A thought,,,,,,,,,,,,\n"
                "40007040,,넷,Four,,,,,,,,,,,,\n"
                "40007050,,다섯,Five,,,,,,,,,,,,\n"
                "40007060,,가/나,Go/Stay,,,,,,,,,,,,\n"
                "40007080,,끝,The end,,,,,,,,,,,,\n");
    }

    ReadMemory& memory() { return ReadMemory::Get(); }
    void MarkChainRead(int upTo) {
        for (int id = kChain0; id <= upTo; id += 10) memory().MarkRead(id);
    }
    // Runs the chain to its choice, skipping from its start.
    int SkipFromStart() {
        StorySkip::Get().Start();
        StartAt(kChain0);
        return StepUntil([&] { return !StorySkip::Get().Skipping(); }, 60 * 30);
    }
    SelectCell* Choice() {
        for (SelectCell* cell : chatObject->GetComponentsInChildren<SelectCell>()) {
            if (cell->id == kChoice) return cell;
        }
        return nullptr;
    }
    bool Marked(SelectCell& cell, int position) {
        const orin::GameObject* mark = cell.buttons[static_cast<std::size_t>(position)]->gameObject()->Find(
            SelectCell::CHOSEN_MARK);
        return mark && mark->activeSelf();
    }
};

TEST_F(SkipTest, EveryNodeTheWalkStartsOnIsRememberedBlankAndMonologueToo) {
    StartAt(kChain0);
    ASSERT_GE(StepUntil([&] { return chat->WaitsForChoice(); }, 60 * 20), 0) << JoinedErrors();
    for (int id = kChain0; id <= kChoice; id += 10) EXPECT_TRUE(memory().IsRead(id)) << id;
    EXPECT_FALSE(memory().IsRead(kDeath));
    // The answer is remembered by its position, not yet read past it.
    chat->StartContinueToNextId(0);
    Step(2);
    EXPECT_TRUE(memory().IsAnswerChosen(kChoice, 0));
    EXPECT_FALSE(memory().IsAnswerChosen(kChoice, 1));
    EXPECT_TRUE(memory().IsRead(kDeath));
}

TEST_F(SkipTest, StopsAtTheFirstNodeNotReadAfterRunningTheCommandsOfTheSkippedOnes) {
    auto owned = std::make_unique<orin::audio::NullAudioBackend>(orin::audio::SoundLibrary::kMusicChannels + 4);
    orin::audio::NullAudioBackend* backend = owned.get();
    orin::audio::SoundLibrary::Install(world, std::move(owned), SourceDir() + "/assets/resources");
    bool loaded = false;
    SoundManager::Init([&] { loaded = true; });
    ASSERT_GE(StepUntil([&] { return loaded; }, 30), 0);

    MarkChainRead(40007030);
    const int frames = SkipFromStart();
    ASSERT_GE(frames, 0) << "the skip never stopped";
    EXPECT_EQ(DataManager::Id(), 40007040) << "the first node not read";
    // Four nodes of a second each, in a handful of frames.
    EXPECT_LE(frames, 4 * 4);
    EXPECT_TRUE(LoggedNode(40007000));
    EXPECT_TRUE(LoggedNode(40007010));
    EXPECT_FALSE(LoggedNode(40007040)) << "the unread line is shown at its own pace";
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_night");
    EXPECT_EQ(DataManager::GetCharacterStat(2), 15);
    EXPECT_TRUE(DataManager::GetEventContains(7001));
    for (const auto& e : backend->events()) {
        EXPECT_FALSE(e.kind == orin::audio::NullAudioBackend::EventKind::Play &&
                     e.file.find("efm_splash") != std::string::npos)
            << "the sound of a skipped line played";
    }
    // Then the walk goes on as normal: the unread line takes its second.
    const int normal = StepUntil([&] { return LoggedNode(40007040); }, 120);
    EXPECT_GE(normal, 50);
}

TEST_F(SkipTest, StopsAtAChoiceAnOutcomeAndATap) {
    MarkChainRead(kChoice);
    ASSERT_GE(SkipFromStart(), 0);
    EXPECT_TRUE(chat->WaitsForChoice()) << "stopped at " << DataManager::Id();
    EXPECT_EQ(DataManager::Id(), kChoice);
    // Pressed while the choice waits, the skip stays off.
    StorySkip::Toggle(*chat);
    EXPECT_FALSE(StorySkip::Get().Skipping());

    // An outcome stops it, also with unread lines skipped.
    DataManager::SkipUnreadLines(true);
    chat->StartContinueToNextId(0);
    StorySkip::Toggle(*chat);
    ASSERT_TRUE(StorySkip::Get().Skipping());
    ASSERT_GE(StepUntil([&] { return !handOver->calls.empty(); }, 60), 0);
    EXPECT_EQ(handOver->calls.back().what, "Death");
    EXPECT_FALSE(StorySkip::Get().Skipping());

    // A tap stops it and ends nothing else.
    handOver->calls.clear();
    StorySkip::Get().Start();
    StartAt(40007040);
    Tap();
    EXPECT_FALSE(StorySkip::Get().Skipping());
    EXPECT_FALSE(LoggedNode(40007040));
    const int left = StepUntil([&] { return LoggedNode(40007040); }, 200);
    EXPECT_GE(left, 50) << "the tap that stopped the skip also ended a wait";
}

TEST_F(SkipTest, AHeldKeyLetGoOfByAStopMustBeHeldAgain) {
    MarkChainRead(kChoice);
    StartAt(kChain0);
    Step();
    StorySkip::Hold(*chat, true);
    ASSERT_TRUE(StorySkip::Get().Skipping());
    ASSERT_GE(StepUntil([&] { return chat->WaitsForChoice(); }, 60), 0);
    EXPECT_FALSE(StorySkip::Get().Skipping()) << "the choice stops a held key too";
    chat->StartContinueToNextId(1);
    Step(3);
    EXPECT_FALSE(StorySkip::Get().Skipping()) << "still held, but not pressed again";
    StorySkip::Hold(*chat, false);
    StorySkip::Hold(*chat, true);
    EXPECT_TRUE(StorySkip::Get().Skipping());
}

TEST_F(SkipTest, AnAnswerTakenBeforeCarriesItsMark) {
    memory().MarkAnswer(kChoice, 1);
    StartAt(kChoice);
    ASSERT_GE(StepUntil([&] { return chat->WaitsForChoice(); }, 120), 0);
    Step(2);
    SelectCell* cell = Choice();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(Marked(*cell, 0));
    EXPECT_TRUE(Marked(*cell, 1));
    // A recycled cell shows another choice's marks, not these.
    float height = 0.0f;
    memory().MarkAnswer(kChoice, 0);
    cell->SetData(kChoice, height);
    EXPECT_TRUE(Marked(*cell, 0));
    cell->SetData(40000800, height);
    EXPECT_FALSE(Marked(*cell, 0));
    EXPECT_FALSE(Marked(*cell, 1));
}

}  // namespace
}  // namespace vela::story_test
