/*
 * Plays an ending (type 4) or a dream (type 5) as a chain of fades, where the callback of one step
 * starts the next. Show covers the screen, ImgShowDelayProc fills the panel behind the cover and
 * uncovers it, and a timed coroutine then admits taps. The type picks the tap handler:
 * TransitToEndCredit leads to the credits, GotoNextChapterChatUIComponent to a review request and
 * the next chapter. Both paths call onComplete with the type before the next screen starts.
 */
#include "game/outcomes/end_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/progress/data_manager.h"
#include "game/services/request_review_manager.h"
#include "game/story/chat_ui_component.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/outcomes/i_outcome_flow.h"
#include "game/ui/transition_component.h"

namespace vela {

void EndUIComponent::Initialize(GameUIComponent& gameUI) {
    // A reference set beforehand wins. Otherwise the dynamic_cast gives null if the game screen's
    // panel is of another class, and TransitToEndCredit reports the gap when the credits are due.
    if (!endCreditUIComponent) {
        endCreditUIComponent =
            dynamic_cast<EndingCreditUIComponent*>(gameUI.endCreditUIComponent.component());
    }
    OutcomePanel::Initialize(gameUI);
}

void EndUIComponent::Show(int id, int type, std::function<void(int)> callback) {
    onComplete = std::move(callback);
    m_value = id;
    m_type = type;
    // Other types stop here: the callback, id and type are already stored, but no fade starts and
    // onComplete isn't called.
    if (type != TYPE_END && type != TYPE_DREAM) return;
    Record("FadeOut 3");
    TransitionComponent::Get().FadeOut(0, SHOW_FADE_TIME, [self = orin::Ref<EndUIComponent>(this)] {
        if (EndUIComponent* end = self.Get()) end->ImgShowDelayProc();
    });
}

void EndUIComponent::ImgShowDelayProc() {
    Record("ImgShowDelayProc");
    interactable = false;
    gameObject()->SetActive(true);
    const StringTable& strings = StringTable::Get();
    // A missing record is reported by the lookup; the screen shows with
    // empty texts and still leads on to its next screen.
    const End* end = DataBaseManager::Ins()->GetEnd(m_value);
    ShowEndPicture(end, IMAGE_WIDTH);
    if (orin::ui::Text* cont = continueText.Get()) {
        cont->SetText(std::string(strings.Lang(Define::TAP_TO_CONTINUE).content));
        cont->SetEnabled(false);
    }
    if (orin::ui::Text* sub = subTitleText.Get()) {
        sub->SetText(end ? std::string(strings.Lang(end->subtitleCode).content) : std::string());
    }
    orin::Ref<EndUIComponent> self(this);
    if (m_type == TYPE_END) {
        onClick = [self](orin::ui::PointerEventData* e) {
            if (EndUIComponent* panel = self.Get()) panel->TransitToEndCredit(e);
        };
    } else {
        onClick = [self](orin::ui::PointerEventData* e) {
            if (EndUIComponent* panel = self.Get()) panel->GotoNextChapterChatUIComponent(e);
        };
    }
    Record("FadeIn 1");
    TransitionComponent::Get().FadeIn(0, FADE_TIME, [self] {
        EndUIComponent* panel = self.Get();
        if (!panel) return;
        // The chat's cells are cleared only when the fade-in reports back, and the tap delay
        // counts from here, not from the start of the fade: a delay of 1 would admit taps about 2
        // seconds after FadeIn was called.
        if (ChatUIComponent* chat = panel->chatUIComponent.Get()) {
            chat->CellClear();
            panel->Record("CellClear");
        }
        panel->StartCoroutine(panel->EnableInteractionWithDelay(panel->delayToEnableInteraction));
    });
}

orin::Routine EndUIComponent::EnableInteractionWithDelay(float delay) {
    orin::WaitForSeconds wait(delay);
    co_await wait;
    interactable = true;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(true);
    Record("Interactable");
}

void EndUIComponent::TransitToEndCredit(orin::ui::PointerEventData* /*eventData*/) {
    // Turns off further taps for the length of the fade, so that the credits aren't started twice.
    interactable = false;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(false);
    Record("FadeOut 1");
    TransitionComponent::Get().FadeOut(0, FADE_TIME, [self = orin::Ref<EndUIComponent>(this)] {
        EndUIComponent* panel = self.Get();
        if (!panel) return;
        if (panel->onComplete) panel->onComplete(panel->m_type);
        panel->Record("EndCredit.Show");
        if (EndingCreditUIComponent* credits = panel->endCreditUIComponent.Get()) {
            // The credits' Show begins with a fade-out of its own, although the cover is already
            // up from the one above; their setup runs in that second callback.
            credits->Show();
        } else {
            orin::ReportError("EndUIComponent::TransitToEndCredit(): no ending credits on the game screen");
        }
    });
}

void EndUIComponent::GotoNextChapterChatUIComponent(orin::ui::PointerEventData* /*eventData*/) {
    Record("RequestReview " + std::to_string(DataManager::Id()));
    RequestReviewManager::RequestReview(DataManager::Id(), [self = orin::Ref<EndUIComponent>(this)] {
        if (EndUIComponent* panel = self.Get()) panel->DoOnRequestReviewCallBack();
    });
}

// The panel is hidden before the fade-in begins, and the next chapter starts only in the fade's
// callback, after onComplete has been given the type.
void EndUIComponent::DoOnRequestReviewCallBack() {
    Record("ReviewDone");
    gameObject()->SetActive(false);
    Record("FadeIn 1");
    TransitionComponent::Get().FadeIn(0, FADE_TIME, [self = orin::Ref<EndUIComponent>(this)] {
        EndUIComponent* panel = self.Get();
        if (!panel) return;
        if (panel->onComplete) panel->onComplete(panel->m_type);
        panel->Record("NextChapterStart");
        if (IOutcomeFlow* flow = OutcomeFlowLink::Get().flow.Get()) {
            flow->NextChapterStart();
        } else {
            orin::ReportError("EndUIComponent::DoOnRequestReviewCallBack(): no next chapter start is linked");
        }
    });
}

}  // namespace vela
