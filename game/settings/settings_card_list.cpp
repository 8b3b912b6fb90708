/*
 * Makes one pass over the list's direct children and then changes the list's own height by the
 * same amount, so content and container stay in step.
 */
#include "game/settings/settings_card_list.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace vela::settings_cards {

void MoveCardsBelow(orin::GameObject& list, float line, float by, const orin::GameObject* keep,
                    const orin::GameObject* keepToo) {
    if (by == 0.0f) return;
    for (const auto& child : list.Children()) {
        if (child.get() == keep || child.get() == keepToo) continue;
        auto* rect = orin::ui::RectTransform::Of(child.get());
        // With line -299.5 and by 128, a card at -300 goes to -428 while one at -200 stays.
        if (rect && rect->anchoredPosition().y <= line) rect->SetAnchoredPositionY(rect->anchoredPosition().y - by);
    }
    if (auto* listRect = orin::ui::RectTransform::Of(&list)) {
        listRect->SetSizeDelta({listRect->sizeDelta().x, listRect->sizeDelta().y + by});
    }
}

}  // namespace vela::settings_cards
