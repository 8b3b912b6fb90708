/*
 * Runs the screen in two calls: InitUI fills and shows it with taps off, and LazyInitUI later
 * starts the timer that turns them on. An accepted tap goes from OnPointerClick through onClick to
 * DoOnTransitToGameUI, which hands over to the linked IOutcomeFlow. The interactable flag gates
 * that path, and m_steps logs the stages as they happen.
 */
#include "game/outcomes/death_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/outcomes/i_outcome_flow.h"

namespace vela {

void DeathUIComponent::Fields(orin::FieldMap& f) {
    f("titleText", titleText);
    f("subtitleText", subtitleText);
    f("continueText", continueText);
    f("delayToEnableInteraction", delayToEnableInteraction);
}

void DeathUIComponent::Initialize(GameUIComponent& /*gameUI*/) { Initialize(); }

void DeathUIComponent::Initialize() {
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

void DeathUIComponent::Show() { gameObject()->SetActive(true); }
void DeathUIComponent::Close() { gameObject()->SetActive(false); }
bool DeathUIComponent::IsShown() const { return gameObject()->activeSelf(); }

// The id serves twice: as the string code of the title and as the key of the End record whose
// subtitleCode gives the second line.
void DeathUIComponent::InitUI(int id) {
    m_steps.push_back("InitUI " + std::to_string(id));
    // Cleared before the screen becomes active, so a screen already used for an earlier death
    // doesn't start out accepting taps.
    interactable = false;
    gameObject()->SetActive(true);
    const StringTable& strings = StringTable::Get();
    if (orin::ui::Text* title = titleText.Get()) title->SetText(std::string(strings.Lang(id).content));
    // A missing record is reported by the lookup; the screen still leads back.
    const End* end = DataBaseManager::Ins()->GetEnd(id);
    if (orin::ui::Text* subtitle = subtitleText.Get()) {
        subtitle->SetText(end ? std::string(strings.Lang(end->subtitleCode).content) : std::string());
    }
    if (orin::ui::Text* cont = continueText.Get()) {
        cont->SetText(std::string(strings.Lang(Define::TAP_TO_CONTINUE).content));
        cont->SetEnabled(false);
    }
    onClick = [self = orin::Ref<DeathUIComponent>(this)] {
        if (DeathUIComponent* death = self.Get()) death->DoOnTransitToGameUI();
    };
}

void DeathUIComponent::LazyInitUI() {
    m_steps.push_back("LazyInitUI");
    // With the default delay of 1.0, taps in the first second after this call end up as
    // TapIgnored.
    StartCoroutine(EnableInteractionWithDelay(delayToEnableInteraction));
}

orin::Routine DeathUIComponent::EnableInteractionWithDelay(float delay) {
    orin::WaitForSeconds wait(delay);
    co_await wait;
    interactable = true;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(true);
    m_steps.push_back("Interactable");
}

void DeathUIComponent::DoOnTransitToGameUI() {
    // Cleared before the flow is called, so a second tap during the move back is ignored. The
    // screen doesn't hide itself here.
    interactable = false;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(false);
    m_steps.push_back("MoveDeathToGameScene");
    if (IOutcomeFlow* flow = OutcomeFlowLink::Get().flow.Get()) {
        flow->MoveDeathToGameScene();
    } else {
        orin::ReportError("DeathUIComponent::DoOnTransitToGameUI(): no way back to the game screen is linked");
    }
}

void DeathUIComponent::OnPointerClick(orin::ui::PointerEventData& /*eventData*/) {
    if (!interactable || !onClick) {
        m_steps.push_back("TapIgnored");
        return;
    }
    m_steps.push_back("Tap");
    onClick();
}

}  // namespace vela
