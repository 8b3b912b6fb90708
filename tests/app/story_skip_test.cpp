// The fast-forward on the sample game as a player meets it: chapter 1 played
// to the death, restarted from its checkpoint and skipped, stops at the
// first node not shown before, with the progress a normal walk has there;
// the answers taken before carry their mark; and a chapter with a forced
// picture, an animation and fades skips through with every overlay and fade
// ending as it normally does.

#include <algorithm>
#include <map>
#include <set>

#include "app/vela/ui_snapshot.h"
#include "app_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/save_file.h"
#include "game/content/data_base_manager.h"
#include "game/progress/data_manager.h"
#include "game/progress/progress_storage.h"
#include "game/progress/read_memory.h"
#include "game/story/animation_popover_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"
#include "game/story/image_popover_ui_component.h"
#include "game/story/select_cell.h"
#include "game/story/story_skip.h"
#include "game/timeline/checkpoint_restart.h"
#include "game/timeline/chapter_read_share.h"
#include "game/ui/transition_component.h"
#include "game/util/random_source.h"

namespace vela::app::test {
namespace {

constexpr int kChapter1Checkpoint = 31;
constexpr int kRandomSeed = 7;

// The progress a node is reached with: affinities, events, route, picture, music.
struct Progress {
    std::vector<int> stats;
    std::vector<std::string> events;
    int route = 0;
    std::string background;
    std::string music;
    bool operator==(const Progress&) const = default;
};

Progress ProgressNow() {
    Progress p;
    for (const CharacterData& c : DataManager::CharacterList()) p.stats.push_back(c.stat);
    for (const std::string& key : ProgressStorage::Get().saves().Keys(DataManager::AUTO_SAVED_GAME_DATA)) {
        if (key.starts_with("EventsData_")) p.events.push_back(key);
    }
    p.route = DataManager::Route();
    p.background = DataManager::BackGroundImg();
    p.music = DataManager::GetBackgroundMusicHistory();
    return p;
}

class StorySkipTest : public ScriptTest {
protected:
    GameUIComponent& game() { return *GameUIComponent::Get(); }
    ChatUIComponent& chat() { return *game().chatUIComponent.Get(); }

    // Steps until `done`; false after `frames`.
    bool StepUntil(const std::function<bool()>& done, int frames = 60 * 120) {
        for (int n = 0; n < frames; ++n) {
            if (done()) return true;
            session->Step();
        }
        return done();
    }

    void PlayToTheChat() {
        ASSERT_EQ(Run("until-text \"Tap to continue\"\ntap-chat\n"), ScriptRunner::Result::Passed) << out.str();
        util::RandomSource::Get().Seed(kRandomSeed);
        // The day's notice, which opens over the chat after a restart, is
        // hidden for today: the walk is not paused under it.
        DataManager::SetNoticeForceCloseCheckDAY();
    }

    // Waits for the choice that offers `option` and presses it.
    void Answer(const std::string& option) {
        ASSERT_TRUE(StepUntil([&] { return UiSnapshot(session->world()).FindButton(option) != nullptr; }))
            << "no choice offers \"" << option << "\"";
        const UiSnapshot snap(session->world());
        session->TapObject(*snap.FindButton(option)->object);
    }

    // Whether the option's button carries the mark of an earlier answer.
    bool Marked(const std::string& option) {
        const UiSnapshot snap(session->world());
        const PressableButton* button = snap.FindButton(option);
        if (!button) return false;
        const orin::GameObject* mark = button->object->Find(SelectCell::CHOSEN_MARK);
        return mark && mark->activeInHierarchy();
    }

    // The first play-through: the first answer, then the cliff path and its death.
    void PlayChapter1ToTheDeath() {
        PlayToTheChat();
        Answer("Did he say anything to you?");
        Answer("Take the cliff path now");
        ASSERT_TRUE(StepUntil([&] { return game().deathUIComponent->IsShown(); })) << "no death";
        // The death screen takes a tap once it is uncovered; the chat comes
        // back at the death's reset node, the second choice again.
        ASSERT_TRUE(StepUntil([&] {
            if (UiSnapshot(session->world()).FindButton("Wait for morning")) return true;
            session->TapAt({540.0f, 960.0f});
            return false;
        })) << "the chat did not come back after the death";
    }

    void RestartChapter1() {
        const Checkpoint* checkpoint = DataBaseManager::Ins()->GetCheckpoint(kChapter1Checkpoint);
        ASSERT_TRUE(checkpoint);
        ASSERT_TRUE(CheckpointRestart::Run(CheckpointRestart::FromCheckpoint(*checkpoint)));
        ASSERT_TRUE(StepUntil([&] {
            return GameUIComponent::Get() && game().interactable() && DataManager::Id() == 10000100 &&
                   game().chatUIComponent.Get() && !chat().m_SaveChatDataList.empty();
        })) << "the restart did not reach the chapter's start";
    }

    void PressSkip() {
        orin::GameObject* button = game().m_PlayPauseBtnRoot->Find("SkipBtn");
        ASSERT_TRUE(button);
        ASSERT_TRUE(session->TapObject(*button));
        session->Step();  // the tap is taken in the next frame
    }
};

TEST_F(StorySkipTest, AfterADeathTheRestartSkipsToTheFirstNodeNotShownBefore) {
    PlayChapter1ToTheDeath();
    const std::vector<int> firstRead = ReadMemory::Get().ReadIds();
    const std::set<int> seen(firstRead.begin(), firstRead.end());
    ASSERT_TRUE(seen.contains(10000570)) << "the death node was read";

    RestartChapter1();
    util::RandomSource::Get().Seed(kRandomSeed + 1);
    int stoppedAt = 0;
    std::vector<int> skippedThrough;
    for (int press = 0; press < 6 && stoppedAt == 0; ++press) {
        PressSkip();
        ASSERT_TRUE(StorySkip::Get().Skipping());
        int last = 0;
        ASSERT_TRUE(StepUntil([&] {
            if (DataManager::Id() != last) {
                last = DataManager::Id();
                skippedThrough.push_back(last);
            }
            return !StorySkip::Get().Skipping();
        }, 60 * 60)) << "the skip never stopped";
        if (chat().WaitsForChoice()) {
            // Stopped at a choice: the answer taken before is marked.
            if (DataManager::Id() == 10000210) {
                EXPECT_TRUE(Marked("Did he say anything to you?"));
                EXPECT_FALSE(Marked("Honestly? I'm scared."));
                Answer("Did he say anything to you?");
            } else {
                ASSERT_EQ(DataManager::Id(), 10000390);
                EXPECT_TRUE(Marked("Take the cliff path now"));
                EXPECT_FALSE(Marked("Wait for morning"));
                Answer("Wait for morning");
            }
            continue;
        }
        stoppedAt = DataManager::Id();
    }
    ASSERT_NE(stoppedAt, 0);
    EXPECT_FALSE(seen.contains(stoppedAt)) << stoppedAt << " was shown before (walk running: " << chat().IsRunningOn()
                                           << ", focused: " << game().focused() << ")";
    skippedThrough.pop_back();
    for (int id : skippedThrough) EXPECT_TRUE(seen.contains(id)) << id << " was skipped but not shown before";
    const Progress skipped = ProgressNow();

    // The same play without the skip, in a new install: the same progress there.
    runner.reset();
    session.reset();
    session = std::make_unique<GameSession>(SampleOptions(dir.path / "normal"),
                                            [this](std::string_view m) { errors += std::string(m) + "\n"; });
    std::string error;
    ASSERT_TRUE(session->Boot(error)) << error;
    runner = std::make_unique<ScriptRunner>(*session, renderer.get(), out);
    PlayChapter1ToTheDeath();
    RestartChapter1();
    util::RandomSource::Get().Seed(kRandomSeed + 1);
    Answer("Did he say anything to you?");
    if (stoppedAt > 10000390) Answer("Wait for morning");
    EXPECT_TRUE(StepUntil([&] { return DataManager::Id() == stoppedAt; }))
        << "the normal walk never reached " << stoppedAt;
    EXPECT_EQ(ProgressNow(), skipped);
}

TEST_F(StorySkipTest, AForcedPictureAnAnimationAndFadesKeepTheirCourseUnderTheSkip) {
    PlayToTheChat();
    ImagePopoverUIComponent* picture = nullptr;
    AnimationPopoverUIComponent* animation = nullptr;
    int fadeFrames = 0;
    bool covered = false;
    // Frames spent on the fades' node.
    auto watch = [&] {
        fadeFrames += DataManager::Id() == 40000280 ? 1 : 0;
        covered = covered || TransitionComponent::Get().kit().IsVisible();
    };
    auto restartAt = [&](int id) {
        ASSERT_TRUE(CheckpointRestart::Run(CheckpointRestart::ToNode(id)));
        ASSERT_TRUE(StepUntil([&] {
            return GameUIComponent::Get() && game().interactable() && DataManager::Id() == id &&
                   !chat().m_SaveChatDataList.empty();
        }));
        picture = chat().imagePopoverUIComponent.Get();
        animation = chat().animationPopoverUIComponent.Get();
        ASSERT_TRUE(picture && animation);
    };

    // The animation and the fades in a normal walk, for their own times.
    restartAt(40000240);
    ASSERT_TRUE(StepUntil([&] {
        watch();
        return DataManager::Id() == 40000300;
    }));
    const int normalFade = fadeFrames;
    ASSERT_GT(normalFade, static_cast<int>(2 * 0.8 * 60));

    // Chapter 4 from its start under the skip, unread lines too.
    DataManager::SkipUnreadLines(true);
    restartAt(40000100);
    fadeFrames = 0;
    covered = false;
    PressSkip();
    ASSERT_TRUE(StepUntil([&] { return !StorySkip::Get().Skipping(); }, 60 * 30)) << "the skip hung before the choice";
    EXPECT_TRUE(chat().WaitsForChoice()) << "stopped at " << DataManager::Id();
    EXPECT_EQ(DataManager::Id(), 40000230);
    EXPECT_TRUE(std::any_of(chat().m_SaveChatDataList.begin(), chat().m_SaveChatDataList.end(),
                            [](const SavedChatData& e) { return e.id == 40000210; }))
        << "the forced picture is logged as in a normal walk";
    EXPECT_FALSE(picture->IsShown()) << "the forced picture stays over the choice";

    Answer("Trust Nell.");
    PressSkip();
    ASSERT_TRUE(StepUntil([&] {
        watch();
        return !StorySkip::Get().Skipping();
    }, 60 * 30)) << "the skip hung after the choice";
    // It stops at the interlude, the chapter's next outcome.
    EXPECT_TRUE(DataManager::Id() == 40000400 || DataManager::Id() == 40000410) << DataManager::Id();
    EXPECT_TRUE(covered) << "the fade was left out";
    // The animation and the fades take as long as in the normal walk, less
    // the node's leading wait and the frames of its empty command slots.
    EXPECT_TRUE(std::any_of(chat().m_SaveChatDataList.begin(), chat().m_SaveChatDataList.end(),
                            [](const SavedChatData& e) { return e.id == 40000270; }))
        << "the animation's node was passed";
    EXPECT_GE(fadeFrames, normalFade - static_cast<int>(0.8 / 4 * 60) - 4);
    EXPECT_GE(fadeFrames, static_cast<int>(2 * 0.8 * 60)) << "the two fades of 0.8 s each";
    EXPECT_FALSE(animation->IsShown());
    EXPECT_FALSE(TransitionComponent::Get().kit().IsVisible());
    EXPECT_FALSE(TransitionComponent::Get().kit().IsRunning());
    EXPECT_TRUE(game().interactable());
    EXPECT_FALSE(chat().isFadding());
    // The chapter's picture as the nodes set it, the music as the interlude leaves it.
    EXPECT_EQ(DataManager::BackGroundImg(), "bg_pier_rain");
    EXPECT_EQ(DataManager::GetBackgroundMusicHistory(), "");
}

TEST_F(StorySkipTest, TheRouteMapCountsTheShareReadFromTheChapterFilesAlone) {
    ASSERT_EQ(Run("until-text \"Tap to continue\"\n"), ScriptRunner::Result::Passed) << out.str();
    // The sample's chapter 1 has 47 nodes (its table file), and is not loaded.
    ChapterReadShare& share = ChapterReadShare::Get();
    ASSERT_EQ(share.NodeIds(1).size(), 47u);
    EXPECT_EQ(share.Percent(1), 0);
    ReadMemory& memory = ReadMemory::Get();
    for (std::size_t i = 0; i < 20; ++i) memory.MarkRead(share.NodeIds(1)[i]);
    EXPECT_EQ(share.Percent(1), 20 * 100 / 47);
    // A node a content update removed counts for nothing.
    memory.MarkRead(10009990);
    EXPECT_EQ(share.Percent(1), 20 * 100 / 47);
    for (int id : share.NodeIds(1)) memory.MarkRead(id);
    EXPECT_EQ(share.Percent(1), 100);
    EXPECT_EQ(share.PercentText(1), "100% read");
    EXPECT_EQ(share.Percent(2), 0);
    // A chapter without a file reads as nothing read, reported.
    EXPECT_TRUE(share.NodeIds(9).empty());
    EXPECT_EQ(share.Percent(9), 0);
    EXPECT_NE(errors.find("ChatData9.bytes"), std::string::npos) << errors;
}

}  // namespace
}  // namespace vela::app::test
