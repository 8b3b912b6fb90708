/*
 * Runs the shared life of a tab that feeds a list view. Appearing drops the cached progress before
 * the summary and the list ask for it, so subclasses that read through the cache get fresh
 * answers, and the scroll position kept on leaving is restored last.
 */
#include "game/collections/collection_tab_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/localisation/string_table.h"

namespace vela {

void CollectionTabComponent::Fields(orin::FieldMap& f) {
    f("scroller", scroller);
    f("summaryText", summaryText);
}

// Only the first occurrence of a slot is replaced, and a slot the text lacks is skipped: "{0} /
// {1}" with 3 and 11 becomes "3 / 11".
std::string CollectionTabComponent::CountLine(int code, int found, int total) {
    std::string line(StringTable::Get().Lang(code).content);
    auto put = [&line](std::string_view slot, int value) {
        if (const std::size_t at = line.find(slot); at != std::string::npos) {
            line.replace(at, slot.size(), std::to_string(value));
        }
    };
    put("{0}", found);
    put("{1}", total);
    return line;
}

void CollectionTabComponent::Initialize() {
    RectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    if (orin::ui::ListView* view = list()) view->SetDelegate(this);
    gameObject()->SetActive(false);
}

void CollectionTabComponent::OnComponentAppears() {
    TabUIComponent::OnComponentAppears();
    m_states.Forget();
    OnShowing();
    if (orin::ui::Text* summary = summaryText.Get()) {
        if (std::string line = Summary(); !line.empty()) summary->SetText(std::move(line));
    }
    orin::ui::ListView* view = list();
    if (!view) return;
    view->ReloadData(0.0f);
    // Applied after the reload, which puts the list at the top.
    view->SetScrollPosition(savedScrollPosition);
}

void CollectionTabComponent::OnComponentDisappears() {
    // A tab that is not shown has nothing on screen to remember.
    if (orin::ui::ListView* view = list(); view && gameObject()->activeSelf()) {
        savedScrollPosition = view->ScrollPosition();
    }
    TabUIComponent::OnComponentDisappears();
}

}  // namespace vela
