/*
 * Holds the behaviour the picture-and-line outcome screens share, leaving Show to the derived
 * classes. Initialize centres the panel and hides it; a derived Show can then place the picture
 * with ShowEndPicture. Taps pass through the interactable gate to onClick, and both outcomes of a
 * tap go into the step list.
 */
#include "game/outcomes/outcome_panel.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/content_records.h"
#include "game/outcomes/outcome_picture.h"

namespace vela {

void OutcomePanel::Fields(orin::FieldMap& f) {
    f("endImage", endImage);
    f("continueText", continueText);
    f("subTitleText", subTitleText);
    f("contentText", contentText);
    f("delayToEnableInteraction", delayToEnableInteraction);
}

void OutcomePanel::Initialize(GameUIComponent& gameUI) {
    if (!chatUIComponent) chatUIComponent = gameUI.chatUIComponent;
    Initialize();
}

void OutcomePanel::Initialize() {
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

void OutcomePanel::Close() { gameObject()->SetActive(false); }
bool OutcomePanel::IsShown() const { return gameObject()->activeSelf(); }

// The height follows from the sprite's proportions: an 800 by 600 sprite at width 400 gives 400 *
// 600 / 800 = 300. With a null end or a missing sprite, the image keeps the sprite and size it
// had.
void OutcomePanel::ShowEndPicture(const End* end, float width) {
    orin::ui::Image* image = endImage.Get();
    if (!image) return;
    if (end) {
        if (orin::SpriteRef sprite = OutcomePicture(end->imageCode)) {
            image->SetSprite(sprite);
            image->rectTransform()->SetSizeDelta({width, width * sprite->height() / sprite->width()});
        }
    }
    image->SetEnabled(true);
}

// The flag stays set after a tap, so further taps reach onClick until other code clears it.
void OutcomePanel::OnPointerClick(orin::ui::PointerEventData& eventData) {
    if (!interactable || !onClick) {
        Record("TapIgnored");
        return;
    }
    Record("Tap");
    onClick(&eventData);
}

}  // namespace vela
