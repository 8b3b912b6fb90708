/*
 * Carries out the commands of story nodes. Conditions answer at once, while actions are coroutines
 * that change progress, sound, pictures or screens. Conditions and progress actions both go
 * through StoryRules over the one StoryProgress store. The outcomes of Show, apart from Dream2,
 * move the story position and save before they hand over to a screen. Transite and SnapToTop last
 * as long as the fade or scroll they start, and the input that FadeOut blocks is given back by a
 * later FadeIn.
 */
#include "game/story/chat_commands.h"

#include <optional>
#include <utility>

#include "engine/core/report.h"
#include "game/content/command_value.h"
#include "game/content/data_base_manager.h"
#include "game/content/tag_vocabulary.h"
#include "game/localisation/string_table.h"
#include "game/media/animation_utility.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/services/notification_queue.h"
#include "game/story/story_host.h"
#include "game/story/story_progress.h"
#include "game/story/story_rules.h"
#include "game/story/story_skip.h"
#include "game/ui/transition_component.h"
#include "game/util/format.h"

namespace vela {
namespace {

// Outcome screen types as the outcome screens number them.
constexpr int kEndScreenType = 4;
constexpr int kDreamScreenType = 5;
constexpr int kDream2ScreenType = 13;

constexpr float kMusicFadeSeconds = 1.0f;

bool Is(int parameter, Parameter p) { return parameter == static_cast<int>(p); }

// The value as the id-taking actions read it: 0 when it is not a number.
int IdOf(std::string_view value) { return CommandValue::NumberOr(value, 0); }

// The raw delay of the node the walk stands on (0 when it is missing).
float CurrentNodeDelay() {
    // Looked up by the id the progress data holds at this moment, so a caller must read the delay
    // before anything moves the position.
    const ChatData* node = StringTable::Get().GetChatData(DataManager::Id());
    return node ? node->delay : 0.0f;
}

constexpr int kContains = static_cast<int>(Command::Contains);

// The progress part of an action, by the story rules over the progress store.
void ApplyProgress(Command command, int parameter, std::string_view value) {
    StoryRules::ApplyProgress(StoryProgress::Get(), {static_cast<int>(command), parameter, value}, DataManager::Id());
}

// Moves the story position to the outcome's reset node. A missing outcome
// record (reported by the lookup) keeps the position, so the save that
// follows loses nothing.
void MoveToResetNode(int endId) {
    // DataManager::Id reads the position without an argument and sets it with one.
    if (const End* end = DataBaseManager::Ins()->GetEnd(endId)) DataManager::Id(end->resetID);
}

IStoryOutcomes* Outcomes(std::string_view what) {
    // A missing screen is reported and answered with null; the callers then skip only the
    // hand-over and still finish their saving and clearing.
    IStoryOutcomes* outcomes = StoryHost::Get().outcomes.Get();
    if (!outcomes) orin::ReportError(std::string("Show ") + std::string(what) + ": no outcome screen to hand over to");
    return outcomes;
}

}  // namespace

// --- Conditions -----------------------------------------------------------------

bool ChatUIComponent::Command_None::Condition(int, std::string_view) const { return true; }

orin::Routine ChatUIComponent::Command_None::Process(ChatUIComponent&, int, std::string) const {
    // Does nothing but give up one frame, as the other instant actions do after their work.
    co_await orin::NextFrame{};
}

bool ChatUIComponent::Command_Contains::Condition(int parameter, std::string_view value) const {
    bool malformed = false;
    const bool held = StoryRules::Condition(StoryProgress::Get(), {kContains, parameter, value}, &malformed);
    // The report names the current node so the faulty data can be found; the rules' answer is
    // returned all the same.
    if (malformed) orin::ReportError(util::Format("CheckCondition vlaue wrong!!!/ID:{0}", DataManager::Id()));
    return held;
}

bool ChatUIComponent::Command_Is::Condition(int parameter, std::string_view value) const {
    // Passes its own command id, by which the shared rules tell the comparisons apart; the four
    // conditions below differ from this one only in that id.
    return StoryRules::Condition(StoryProgress::Get(), {static_cast<int>(Command::Is), parameter, value});
}

bool ChatUIComponent::Command_Bigger::Condition(int parameter, std::string_view value) const {
    return StoryRules::Condition(StoryProgress::Get(), {static_cast<int>(Command::Bigger), parameter, value});
}

bool ChatUIComponent::Command_BiggerOrEqual::Condition(int parameter, std::string_view value) const {
    return StoryRules::Condition(StoryProgress::Get(), {static_cast<int>(Command::BiggerOrEqual), parameter, value});
}

bool ChatUIComponent::Command_Less::Condition(int parameter, std::string_view value) const {
    return StoryRules::Condition(StoryProgress::Get(), {static_cast<int>(Command::Less), parameter, value});
}

bool ChatUIComponent::Command_LessOrEqual::Condition(int parameter, std::string_view value) const {
    return StoryRules::Condition(StoryProgress::Get(), {static_cast<int>(Command::LessOrEqual), parameter, value});
}

// --- Actions --------------------------------------------------------------------

orin::Routine ChatUIComponent::Command_Disable::Process(ChatUIComponent&, int parameter, std::string value) const {
    // The value arrives as a std::string by value, so the coroutine's frame owns it across the
    // wait. A view could outlive its text there; the conditions can take one because they return
    // without suspending.
    ApplyProgress(Command::Disable, parameter, value);
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Unlock::Process(ChatUIComponent&, int parameter, std::string value) const {
    ApplyProgress(Command::Unlock, parameter, value);
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Show::Process(ChatUIComponent& context, int parameter, std::string value) const {
    // One number serves all cases: an outcome's id for the four outcomes, a text's id for
    // PushAlram. "12" gives 12, and a value that is not a number gives 0.
    const int n = IdOf(value);
    // A switch of its own, so the stop comes before any saving or screen change below. PushAlram
    // is no outcome and leaves the fast-forward running.
    switch (static_cast<Parameter>(parameter)) {
        case Parameter::End:
        case Parameter::Dream:
        case Parameter::Death:
        case Parameter::Dream2:
            // The fast-forward stops at every outcome.
            StorySkip::Get().Stop();
            break;
        default:
            break;
    }
    switch (static_cast<Parameter>(parameter)) {
        case Parameter::End: {
            SoundManager::Music_Stop(kMusicFadeSeconds);
            AnimationUtility::UnloadClips();
            // The raised count, the reset position and the cleared stats and event log must all be
            // in place before the save, so that the automatic save holds the fresh start and not
            // the finished run.
            DataManager::ClearCount(DataManager::ClearCount() + 1);
            MoveToResetNode(n);
            DataManager::ResetCharactersStat();
            DataManager::ResetEventLog();
            DataManager::SaveGameDataToAutoSavedGameData();
            if (IStoryOutcomes* outcomes = Outcomes("End")) outcomes->ShowEnd(n, kEndScreenType);
            DataManager::SetBackgroundMusicHistory("");
            break;
        }
        case Parameter::Dream: {
            SoundManager::Music_Stop(kMusicFadeSeconds);
            AnimationUtility::UnloadClips();
            // Unlike an end, a dream leaves the clear count, the characters' stats and the event
            // log as they are; only the position moves before the save.
            MoveToResetNode(n);
            DataManager::SaveGameDataToAutoSavedGameData();
            DataManager::RouteUpdated(true);
            if (IStoryOutcomes* outcomes = Outcomes("Dream")) outcomes->ShowEnd(n, kDreamScreenType);
            DataManager::SetBackgroundMusicHistory("");
            context.m_SaveChatDataList.clear();
            break;
        }
        case Parameter::Death: {
            SoundManager::Music_Stop(kMusicFadeSeconds);
            DataManager::SetBackgroundMusicHistory("");
            AnimationUtility::UnloadClips();
            // The position is moved first, so the save below it already points at the reset node;
            // the stored chat data is then replaced with empty data.
            MoveToResetNode(n);
            DataManager::SaveGameDataToAutoSavedGameData();
            DataManager::SaveChatDataWithEmptyData();
            // As with a dream: a save made while the death screen shows
            // (focus loss, quit) must not write the death branch back.
            context.m_SaveChatDataList.clear();
            if (IStoryOutcomes* outcomes = Outcomes("Death")) outcomes->MoveToDeathScene(n);
            break;
        }
        case Parameter::Dream2: {
            // An interlude: nothing is saved and the music goes on; the pause
            // holds the next node until the interlude returns.
            DataManager::SetBackgroundMusicHistory("");
            if (IStoryOutcomes* outcomes = Outcomes("Dream2")) outcomes->ShowDream2(n, kDream2ScreenType);
            context.HoldForInterlude();
            break;
        }
        case Parameter::PushAlram:
            // Only queues the text; this routine does not wait for the notice to be shown.
            NotificationQueue::Get().Append(std::string(StringTable::Get().Lang(n).content));
            break;
        default:
            break;
    }
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Set::Process(ChatUIComponent& context, int parameter, std::string value) const {
    switch (static_cast<Parameter>(parameter)) {
        case Parameter::Event:
        case Parameter::Route:
        case Parameter::Character:
            ApplyProgress(Command::Set, parameter, value);
            break;
        case Parameter::Background:
            // The picture's name is kept with the progress data and also handed to the player,
            // which shows it; changing one without the other would let the two disagree.
            DataManager::BackGroundImg(value);
            context.SetBackGroundImg(value);
            break;
        default:
            break;
    }
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Play::Process(ChatUIComponent& context, int parameter,
                                                     std::string value) const {
    if (Is(parameter, Parameter::EFM)) {
        // The sound of a line the fast-forward runs through is left out.
        if (!context.SkipsCurrentNode()) SoundManager::EFM_Play(value);
    } else if (Is(parameter, Parameter::BGM)) {
        // The old music is told to fade before the new piece starts, and the new name is recorded
        // last as the current music history, the entry that Stop and the outcomes clear.
        SoundManager::Music_Stop(kMusicFadeSeconds);
        SoundManager::Music_Play(value);
        DataManager::SetBackgroundMusicHistory(value);
    }
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Stop::Process(ChatUIComponent&, int parameter, std::string) const {
    // Only music can be stopped; with another parameter the command just uses up its frame.
    if (Is(parameter, Parameter::BGM)) {
        SoundManager::Music_Stop(kMusicFadeSeconds);
        DataManager::SetBackgroundMusicHistory("");
    }
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Add::Process(ChatUIComponent&, int parameter, std::string value) const {
    // Add and Sub hand over the value as it was written; the story rules read it and decide what
    // the parameter changes.
    ApplyProgress(Command::Add, parameter, value);
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Sub::Process(ChatUIComponent&, int parameter, std::string value) const {
    ApplyProgress(Command::Sub, parameter, value);
    co_await orin::NextFrame{};
}

orin::Routine ChatUIComponent::Command_Transite::Process(ChatUIComponent& context, int parameter,
                                                         std::string value) const {
    const int preset = IdOf(value);
    // The fade takes the node's own delay, not shortened by the chat speed.
    const float delay = CurrentNodeDelay();
    if (Is(parameter, Parameter::FadeOut)) {
        // Input goes off before the fade starts and stays off after this routine ends; the fading
        // flag stays set as well. Both are released in FadeIn's callback, so a FadeOut in the
        // story needs a FadeIn after it.
        if (IGameScreen* screen = StoryHost::Get().gameScreen.Get()) screen->SetInteractable(false);
        context._isFadding = true;
        context.LockScroll();
        // The wait uses the duration the transition answers, not the delay passed in, so the
        // command ends with the fade the transition really runs.
        const float duration = TransitionComponent::Get().FadeOut(preset, delay);
        orin::WaitForSeconds wait(duration);
        co_await wait;
    } else if (Is(parameter, Parameter::FadeIn)) {
        // The callback may come after the player is gone, so it holds a Ref. The screen's input is
        // restored on its own, whether or not the player is still there.
        orin::Ref<ChatUIComponent> self(&context);
        const float duration = TransitionComponent::Get().FadeIn(preset, delay, [self] {
            if (IGameScreen* screen = StoryHost::Get().gameScreen.Get()) screen->SetInteractable(true);
            if (ChatUIComponent* chat = self.Get()) chat->_isFadding = false;
        });
        orin::WaitForSeconds wait(duration);
        co_await wait;
    }
}

orin::Routine ChatUIComponent::Command_SnapToTop::Process(ChatUIComponent& context, int, std::string) const {
    // The command lasts as long as the player's scroll routine and adds no frame of its own.
    orin::Routine snap = context.SnapToTop();
    co_await snap;
}

}  // namespace vela
