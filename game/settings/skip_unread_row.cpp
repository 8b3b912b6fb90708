/*
 * Builds the skip row's card from a template, makes room for it in the sheet's list and keeps its
 * label and switch in step with the stored option. AttachTo finds the card or creates and places
 * it. OnEnable and OnToggle both end in Refresh, which reads the option from DataManager, so the
 * row keeps no copy of the value.
 */
#include "game/settings/skip_unread_row.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/method_map.h"
#include "engine/core/report.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/data_manager.h"
#include "game/settings/settings_card_list.h"

namespace vela {

void SkipUnreadRow::Fields(orin::FieldMap& f) {
    f("label", label);
    f("toggle", toggle);
    f("toggleImage", toggleImage);
}

void SkipUnreadRow::Methods(orin::MethodMap& m) { m("OnToggle", &SkipUnreadRow::OnToggle); }

SkipUnreadRow* SkipUnreadRow::AttachTo(orin::GameObject& sheet) {
    orin::GameObject* list = sheet.Find(CARD_LIST);
    if (!list) return nullptr;
    // A second call ends here, before another card is made or the cards below are moved again.
    if (orin::GameObject* there = list->Find(CARD_NAME)) return there->GetComponent<SkipUnreadRow>();
    std::string error;
    const orin::TemplateRef tpl = orin::Resources::Get().LoadTemplate(TEMPLATE_PATH, error);
    if (!tpl) {
        orin::ReportError("the settings sheet's skip row is missing: " + error);
        return nullptr;
    }
    orin::GameObject* card = tpl->Instantiate(list);
    if (!card) return nullptr;
    card->SetName(std::string(CARD_NAME));
    auto* cardRect = card->GetComponent<orin::ui::RectTransform>();
    // Last of the option cards (under the language card and any row put
    // there before it), right above the cloud section: in the list's order
    // as on the screen.
    orin::GameObject* below = list->Find(CARD_BELOW);
    const int at = below ? below->GetSiblingIndex() : -1;
    // With no cloud section, or with that section first in the list, the language card serves as
    // the upper neighbour.
    orin::GameObject* above = at > 0 ? list->GetChild(static_cast<std::size_t>(at - 1)) : list->Find(CARD_ABOVE);
    const auto* aboveRect = above ? above->GetComponent<orin::ui::RectTransform>() : nullptr;
    if (cardRect && aboveRect) {
        // Cards hang from the list's top edge: y is the top, going down.
        const float top = aboveRect->anchoredPosition().y - aboveRect->sizeDelta().y - CARD_GAP;
        // With the card above at y -100, 200 high, top is -328. A new card 150 high then moves a
        // card at -328 by 178, to -506. The extra 0.5 still catches a card whose y differs from
        // top by float rounding. The new card is already a child of the list, so it is passed as
        // the one to leave alone.
        settings_cards::MoveCardsBelow(*list, top + 0.5f, cardRect->sizeDelta().y + CARD_GAP, card);
        cardRect->SetAnchoredPositionY(top);
        if (at >= 0) card->SetSiblingIndex(at);
    }
    return card->GetComponent<SkipUnreadRow>();
}

void SkipUnreadRow::OnEnable() {
    orin::ui::UIElement::OnEnable();
    Refresh();
}

void SkipUnreadRow::Refresh() {
    if (orin::ui::Text* text = label.Get()) {
        text->SetText(std::string(StringTable::Get().Lang(TXT_SKIP_UNREAD_LINES).content));
    }
    if (orin::ui::Image* image = toggleImage.Get()) {
        image->SetSprite(orin::Resources::Get().FindSprite(DataManager::SkipUnreadLines() ? SPRITE_ON : SPRITE_OFF));
    }
}

void SkipUnreadRow::OnToggle() {
    DataManager::SkipUnreadLines(!DataManager::SkipUnreadLines());
    Refresh();
}

}  // namespace vela
