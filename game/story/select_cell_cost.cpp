/*
 * Fills one option's ticket badge: SetData ignores calls for other positions, makes sure the parts
 * have been looked up, and shows the object again only for a cost above 0.
 */
#include "game/story/select_cell_cost.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace vela {

namespace {

// The first component of that type below `object` (not on it), depth first.
template <class T>
T* FirstInChildren(const orin::GameObject& object) {
    for (const auto& child : object.Children()) {
        if (T* found = child->GetComponentInChildren<T>(true)) return found;
    }
    return nullptr;
}

}  // namespace

void SelectCellCost::Awake() { FindParts(); }

void SelectCellCost::FindParts() {
    if (!m_ticketImg) m_ticketImg = FirstInChildren<orin::ui::Image>(*gameObject());
    if (!m_text) m_text = FirstInChildren<orin::ui::Text>(*gameObject());
}

void SelectCellCost::SetData(int position, int cost) {
    if (position != m_Value) return;
    FindParts();
    // Hiding first removes a price left from an earlier node when the new cost is 0; a cost of 3
    // shows "-3".
    gameObject()->SetActive(false);
    if (cost <= 0) return;
    if (orin::ui::Text* label = m_text.Get()) label->SetText("-" + std::to_string(cost));
    gameObject()->SetActive(true);
}

void SelectCellCost::Fields(orin::FieldMap& f) {
    f("m_ticketImg", m_ticketImg);
    f("m_text", m_text);
    f("m_Value", m_Value);
}

}  // namespace vela
