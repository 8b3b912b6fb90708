/*
 * Rolls the credits after an ending, then shows a list of endings with restart buttons. Show
 * covers the screen and fills the text, TransitToCreditText chooses between the roll and the list,
 * and TransitToEndList works under a cover that it lifts at its end. A button leads to
 * RestartFromBeginning or, by way of GoToEndingRoute, to ResetAndGotoCheckpoint; both rewrite the
 * progress held in DataManager, fade out and pass an id to ChangeChapter. The m_restarting flag
 * lets one restart through per showing.
 */
#include "game/outcomes/ending_credit_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_host.h"
#include "game/ui/transition_component.h"

namespace vela {

void EndingCreditUIComponent::EndInfo::Fields(orin::FieldMap& f) {
    f("target", target);
    f("routeId", routeId);
    f("sprite", sprite);
    f("lock_target", lock_target);
    f("caption", caption);
    f("titleCode", titleCode);
}

// Members not mapped here are filled in code: Initialize sets defaultContentSprite and takes
// chatUIComponent from the game screen.
void EndingCreditUIComponent::Fields(orin::FieldMap& f) {
    f("scrollRect", scrollRect);
    f("developerListText", developerListText);
    f("creditAutoScrollSpeed", creditAutoScrollSpeed);
    f("endListRectTransform", endListRectTransform);
    f("info", info);
    f("restartButton", restartButton);
    f("checkpoint1_btn", checkpoint1_btn);
    f("checkpoint2_btn", checkpoint2_btn);
    f("checkpoint3_btn", checkpoint3_btn);
    f("m_MainText", m_MainText);
}

// Adding the listeners in Initialize instead would add another set each time it ran, and one tap
// would then call its handler more than once. Buttons that aren't set are skipped.
void EndingCreditUIComponent::Awake() {
    orin::Ref<EndingCreditUIComponent> self(this);
    if (UIExtension::Button* restart = restartButton.Get()) {
        restart->onClick.AddListener([self] {
            if (EndingCreditUIComponent* panel = self.Get()) panel->RestartFromBeginning();
        });
    }
    const orin::Ref<UIExtension::Button> checkpoints[3] = {checkpoint1_btn, checkpoint2_btn, checkpoint3_btn};
    for (int i = 0; i < 3; ++i) {
        if (UIExtension::Button* button = checkpoints[i].Get()) {
            // The index is captured by value, so checkpoint1_btn passes 0 and checkpoint3_btn
            // passes 2, matching the order of kCheckpoints.
            button->onClick.AddListener([self, i] {
                if (EndingCreditUIComponent* panel = self.Get()) panel->GoToEndingRoute(i);
            });
        }
    }
}

void EndingCreditUIComponent::Initialize(GameUIComponent& gameUI) {
    if (!chatUIComponent) chatUIComponent = gameUI.chatUIComponent;
    Initialize();
}

void EndingCreditUIComponent::Initialize() {
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    // Needed before the list is first shown, since TransitToEndList uses it as the picture of
    // endings not reached.
    defaultContentSprite = StoryHost::Get().GetSprite(Define::ENDING_LOCK_IMG);
    const StringTable& strings = StringTable::Get();
    auto label = [&strings](const orin::Ref<UIExtension::Button>& button, int code) {
        if (UIExtension::Button* b = button.Get()) {
            if (orin::ui::Text* text = b->text.Get()) text->SetText(std::string(strings.Lang(code).content));
        }
    };
    label(restartButton, Define::RESTART_TXT);
    label(checkpoint1_btn, CHECKPOINT_BUTTON_TEXTS[0]);
    label(checkpoint2_btn, CHECKPOINT_BUTTON_TEXTS[1]);
    label(checkpoint3_btn, CHECKPOINT_BUTTON_TEXTS[2]);
    if (orin::ui::Text* main = m_MainText.Get()) {
        main->SetText(std::string(strings.Lang(Define::ENDING_CREDIT_UI_MAIN_TXT).content));
    }
    gameObject()->SetActive(false);
}

void EndingCreditUIComponent::Close() { gameObject()->SetActive(false); }
bool EndingCreditUIComponent::IsShown() const { return gameObject()->activeSelf(); }

bool EndingCreditUIComponent::IsRolling() const {
    return m_roll.IsActive();
}

void EndingCreditUIComponent::Show() {
    // The only place where the restart lock is lifted.
    m_restarting = false;
    m_steps.push_back("FadeOut 1");
    TransitionComponent::Get().FadeOut(0, FADE_TIME, [self = orin::Ref<EndingCreditUIComponent>(this)] {
        EndingCreditUIComponent* panel = self.Get();
        if (!panel) return;
        panel->m_steps.push_back("Covered");
        panel->gameObject()->SetActive(true);
        if (orin::ui::Text* text = panel->developerListText.Get()) {
            text->SetText(DataBaseManager::Ins()->LoadCreditTextFromDB());
            // The height must be taken after SetText. Two panel heights are added to the text's
            // own: a text of 3000 on a panel 1920 high gives 3000 + 3840 = 6840.
            text->rectTransform()->SetSizeDelta(
                {0.0f, text->preferredHeight() + 2.0f * panel->rectTransform()->size().y});
        }
        if (orin::ui::RectTransform* list = panel->endListRectTransform.Get()) list->gameObject()->SetActive(false);
        SoundManager::Music_Play(Define::ENDING_BGM);
        panel->TransitToCreditText();
    });
}

void EndingCreditUIComponent::TransitToCreditText() {
    // Either a roll completed earlier or the pending event skips the roll. The event is unset
    // here, so it counts for one showing, while the displayed flag stays as it is.
    if (DataManager::DidEndCreditDisplayed() || DataManager::GetEventContains(Define::IS_SHOW_CREDIT_CHECK_EVENT)) {
        DataManager::UnsetEventContains(Define::IS_SHOW_CREDIT_CHECK_EVENT);
        TransitToEndList();
        return;
    }
    orin::ui::ScrollRect* scroll = scrollRect.Get();
    if (scroll) scroll->gameObject()->SetActive(true);
    m_steps.push_back("Roll");
    m_steps.push_back("FadeIn 1");
    TransitionComponent::Get().FadeIn(0, FADE_TIME, [self = orin::Ref<EndingCreditUIComponent>(this)] {
        EndingCreditUIComponent* panel = self.Get();
        if (!panel) return;
        // Shared by two ways out: the tween's completion and the direct call when there is no
        // scroll view. The displayed flag is set here and not at the start, so a roll cut short
        // plays again after the next ending.
        auto rolled = [self] {
            EndingCreditUIComponent* p = self.Get();
            if (!p) return;
            DataManager::DidEndCreditDisplayed(true);
            p->m_steps.push_back("Rolled");
            p->m_steps.push_back("FadeOut 1");
            TransitionComponent::Get().FadeOut(0, FADE_TIME, [self] {
                if (EndingCreditUIComponent* q = self.Get()) q->TransitToEndList();
            });
        };
        orin::ui::ScrollRect* view = panel->scrollRect.Get();
        if (!view) {
            rolled();
            return;
        }
        // Position 1 is the top and 0 the bottom, so each roll starts from the top wherever the
        // last one stopped. The tween takes creditAutoScrollSpeed as its duration: despite the
        // name, a larger value rolls more slowly.
        view->SetVerticalNormalizedPosition(1.0f);
        panel->m_roll = orin::tween::DOVerticalNormalizedPos(view, 0.0f, panel->creditAutoScrollSpeed)
            ->SetEase(orin::tween::Ease::Linear)
            ->OnComplete(rolled);
    });
}

void EndingCreditUIComponent::TransitToEndList() {
    m_steps.push_back("EndList");
    if (orin::ui::ScrollRect* scroll = scrollRect.Get()) scroll->gameObject()->SetActive(false);
    if (orin::ui::RectTransform* list = endListRectTransform.Get()) list->gameObject()->SetActive(true);
    for (const EndInfo& entry : info) {
        const bool reached = DataManager::GetAchievementState(entry.routeId);
        if (orin::ui::Image* target = entry.target.Get()) target->SetSprite(reached ? entry.sprite : defaultContentSprite);
        if (orin::ui::Text* caption = entry.caption.Get()) {
            // A reached ending shows its own title only if it has one: reached with titleCode 0
            // falls back to text 9040, just like an ending not reached.
            const int code = reached && entry.titleCode != 0 ? entry.titleCode : NOT_REACHED_TXT;
            caption->SetText(std::string(StringTable::Get().Lang(code).content));
        }
    }
    m_steps.push_back("FadeIn 1");
    TransitionComponent::Get().FadeIn(0, FADE_TIME);
}

bool EndingCreditUIComponent::BeginRestart() {
    // The first tap of either restart decides: a second one during the fade
    // would change the progress under the chapter the screen is loading.
    if (m_restarting) return false;
    m_restarting = true;
    if (IGameScreen* screen = StoryHost::Get().gameScreen.Get()) screen->SetInteractable(false);
    return true;
}

void EndingCreditUIComponent::RestartFromBeginning() {
    if (!BeginRestart()) return;
    m_steps.push_back("RestartFromBeginning");
    SoundManager::Music_Stop(1.0f);
    // Progress is reset before the fade and the chapter changes in the fade's callback, so the
    // reset is complete by the time ChangeChapter runs.
    DataManager::ResetEventLog();
    DataManager::ResetCharactersStat();
    m_steps.push_back("FadeOut 1");
    TransitionComponent::Get().FadeOut(0, FADE_TIME, [self = orin::Ref<EndingCreditUIComponent>(this)] {
        if (EndingCreditUIComponent* panel = self.Get()) panel->ChangeChapter(Define::DefaultChatDataID);
    });
}

void EndingCreditUIComponent::GoToEndingRoute(int index) {
    static constexpr int kCheckpoints[3] = {Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT1,
                                            Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT2,
                                            Define::ENDING_DIRECT_START_ROUTE_CHECKPOINT3};
    // Valid indexes are 0 to 2. A checkpoint that isn't found returns before BeginRestart, so the
    // lock isn't taken and the other buttons still work.
    if (index < 0 || index > 2 || m_restarting) return;
    const Checkpoint* checkpoint = DataBaseManager::Ins()->GetCheckpoint(kCheckpoints[index]);
    if (!checkpoint) return;
    ResetAndGotoCheckpoint(*checkpoint);
}

void EndingCreditUIComponent::ResetAndGotoCheckpoint(const Checkpoint& checkpoint) {
    if (!BeginRestart()) return;
    m_steps.push_back("ResetAndGotoCheckpoint " + std::to_string(checkpoint.num));
    // Stopped first, so that no chat coroutine still running can act on the progress while it is
    // rewritten below.
    if (ChatUIComponent* chat = chatUIComponent.Get()) chat->StopAllCoroutines();
    SoundManager::Music_Stop(1.0f);
    DataManager::SetBackgroundMusicHistory("");
    DataManager::Id(checkpoint.resetID);
    // Reset first, then set, so characters the checkpoint doesn't name keep their reset values.
    // All eight pairs are written; none is skipped as empty.
    DataManager::ResetCharactersStat();
    const std::pair<int, int> stats[8] = {{checkpoint.char1, checkpoint.stat1}, {checkpoint.char2, checkpoint.stat2},
                                          {checkpoint.char3, checkpoint.stat3}, {checkpoint.char4, checkpoint.stat4},
                                          {checkpoint.char5, checkpoint.stat5}, {checkpoint.char6, checkpoint.stat6},
                                          {checkpoint.char7, checkpoint.stat7}, {checkpoint.char8, checkpoint.stat8}};
    for (const auto& [character, stat] : stats) DataManager::SetCharacterStat(character, stat);
    // Has to come before the checkpoint's events are set; the other way round would wipe them.
    DataManager::ResetEventLog();
    for (const auto id : checkpoint.events) DataManager::SetEventContains(static_cast<int>(id));
    // Saved once the id, stats and events are all in place, so the autosave holds the whole
    // checkpoint and not a mix of old and new progress.
    DataManager::SaveGameDataToAutoSavedGameData();
    m_steps.push_back("FadeOut 1");
    TransitionComponent::Get().FadeOut(0, FADE_TIME, [self = orin::Ref<EndingCreditUIComponent>(this)] {
        // The id is read back when the fade reports; it is the resetID stored above, so the
        // callback needn't hold the checkpoint reference beyond this call.
        if (EndingCreditUIComponent* panel = self.Get()) panel->ChangeChapter(DataManager::Id());
    });
}

void EndingCreditUIComponent::ChangeChapter(int id) {
    // An old log must never reappear above the restarted story.
    DataManager::SaveChatDataWithEmptyData();
    m_steps.push_back("ResetChatDataPoc " + std::to_string(id));
    if (IChapterChange* change = StoryHost::Get().chapterChange.Get()) {
        change->ResetChatDataPoc(id);
    } else {
        orin::ReportError("EndingCreditUIComponent: no chapter change is linked");
    }
}

}  // namespace vela
