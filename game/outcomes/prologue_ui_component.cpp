/*
 * Runs a title card through a fixed sequence: fade out, swap the content while the screen is
 * covered, fade in, wait, then accept one tap. Show starts the fade, OnCovered fills the card, and
 * EnableInteractionWithDelay opens it to taps. The interactable flag links these stages with
 * OnPointerClick. Each stage starts from the completion of the one before, and the steps list
 * records the order.
 */
#include "game/outcomes/prologue_ui_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/core/define.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/outcomes/outcome_picture.h"
#include "game/ui/transition_component.h"

namespace vela {

void PrologueUIComponent::Fields(orin::FieldMap& f) {
    f("image", image);
    f("titleText", titleText);
    f("continueText", continueText);
    f("delayToEnableInteraction", delayToEnableInteraction);
}

// Both texts go in unescaped, so any markup they contain reaches the text element along with the
// size tags.
std::string PrologueUIComponent::FormatTitle(std::string_view title, std::string_view subtitle) {
    return "<size=" + std::to_string(TitleTextFont) + ">" + std::string(title) + "</size>\n<size=" +
           std::to_string(SubtitleTextFont) + ">" + std::string(subtitle) + "</size>";
}

// Fits the height first and switches to fitting the width if that leaves a gap at the sides. For a
// 1000 by 1000 panel, a 1600 by 900 sprite becomes about 1778 by 1000, while a 900 by 1600 sprite
// would be only 562.5 wide and so becomes 1000 by about 1778. A sprite with no area takes the
// panel's size, which avoids dividing by zero.
orin::Vec2 PrologueUIComponent::CoverSize(orin::Vec2 sprite, orin::Vec2 panel) {
    if (sprite.x <= 0.0f || sprite.y <= 0.0f) return panel;
    const orin::Vec2 byHeight{sprite.x / sprite.y * panel.y, panel.y};
    if (byHeight.x < panel.x) return {panel.x, sprite.y / sprite.x * panel.x};
    return byHeight;
}

void PrologueUIComponent::Initialize(GameUIComponent& /*gameUI*/) { Initialize(); }

void PrologueUIComponent::Initialize() {
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

void PrologueUIComponent::Show() { gameObject()->SetActive(true); }
void PrologueUIComponent::Close() { gameObject()->SetActive(false); }
bool PrologueUIComponent::IsShown() const { return gameObject()->activeSelf(); }

void PrologueUIComponent::Show(int dataId, std::function<void()> onInteracted) {
    // Cleared before the fade, so a tap meant for the previous card can't trigger anything while
    // the screen is being covered.
    interactable = false;
    m_steps.push_back("FadeOut 1");
    TransitionComponent::Get().FadeOut(
        0, FADE_TIME, [self = orin::Ref<PrologueUIComponent>(this), dataId, onInteracted = std::move(onInteracted)] {
            // The panel is reached through the Ref and checked, so a panel that is gone when the
            // fade ends is skipped. The captured callback is const inside this lambda, so
            // OnCovered receives a copy.
            if (PrologueUIComponent* panel = self.Get()) panel->OnCovered(dataId, onInteracted);
        });
}

// Fills the card between the two fades, so the swap isn't seen. With no record the title is
// emptied and the picture and music are left as they were, but the fade in and the tap still
// follow, so the caller's callback can still run.
void PrologueUIComponent::OnCovered(int dataId, std::function<void()> onInteracted) {
    m_steps.push_back("Covered");
    gameObject()->SetActive(true);
    const Prologue* record = DataBaseManager::Ins()->Prologue(dataId);
    const StringTable& strings = StringTable::Get();
    if (record && !record->bgm.empty()) {
        SoundManager::Music_Play(record->bgm);
        m_steps.push_back("Music_Play " + std::string(record->bgm));
    }
    if (orin::ui::Image* picture = image.Get(); picture && record) {
        if (orin::SpriteRef sprite = OutcomePicture(record->imageCode)) {
            picture->SetSprite(sprite);
            picture->rectTransform()->SetSizeDelta(CoverSize(sprite->size(), rectTransform()->size()));
        }
    }
    if (orin::ui::Text* title = titleText.Get()) {
        title->SetText(record ? FormatTitle(strings.Lang(record->titleCode).content,
                                            strings.Lang(record->subtitleCode).content)
                              : std::string());
    }
    onClick = std::move(onInteracted);
    if (orin::ui::Text* cont = continueText.Get()) {
        cont->SetText(std::string(strings.Lang(Define::TAP_TO_CONTINUE).content));
        // The prompt stays hidden until taps are accepted; EnableInteractionWithDelay shows it
        // again.
        cont->SetEnabled(false);
    }
    m_steps.push_back("FadeIn 1");
    // The delay starts only when the fade in has finished, so the two times add up.
    TransitionComponent::Get().FadeIn(0, FADE_TIME, [self = orin::Ref<PrologueUIComponent>(this)] {
        if (PrologueUIComponent* panel = self.Get()) {
            panel->StartCoroutine(panel->EnableInteractionWithDelay(panel->delayToEnableInteraction));
        }
    });
}

orin::Routine PrologueUIComponent::EnableInteractionWithDelay(float delay) {
    interactable = false;
    orin::WaitForSeconds wait(delay);
    co_await wait;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(true);
    interactable = true;
    m_steps.push_back("Interactable");
}

void PrologueUIComponent::OnPointerClick(orin::ui::PointerEventData& /*eventData*/) {
    if (!interactable) {
        m_steps.push_back("TapIgnored");
        return;
    }
    // Closed before the callback runs, so a second tap, or one arriving during the callback, is
    // ignored. The card stays visible, since hiding it is left to the caller.
    interactable = false;
    if (orin::ui::Text* cont = continueText.Get()) cont->SetEnabled(false);
    m_steps.push_back("Tap");
    if (onClick) onClick();
}

}  // namespace vela
