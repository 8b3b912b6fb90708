/*
 * Keeps a tab button's dot in step with the progress store: Refresh asks IsNew for the tab's flag
 * and switches the dot to match.
 */
#include "game/collections/collection_new_mark.h"

#include "engine/resources/field_map.h"
#include "game/progress/data_manager.h"
#include "game/story/game_ui_component.h"

namespace vela {

void CollectionNewMark::Fields(orin::FieldMap& f) {
    f("tab", tab);
    f("dot", dot);
}

bool CollectionNewMark::IsNew(int which) {
    // The tab number comes from a template field and may match no case; it then falls through to
    // false, as the chat and timeline tabs do.
    switch (static_cast<TabUIType>(which)) {
        case TabUIType::Achievement: return DataManager::AchievementUpdated();
        case TabUIType::History: return DataManager::HistoryUpdated();
        case TabUIType::CharacterList: return DataManager::CharacterInfoUpdated();
        case TabUIType::Chat:
        case TabUIType::Timeline: break;
    }
    return false;
}

void CollectionNewMark::Refresh() {
    orin::GameObject* mark = dot.Get();
    if (!mark) return;
    // This runs every frame, so the object is touched only when the state differs.
    if (const bool shown = IsNew(tab); mark->activeSelf() != shown) mark->SetActive(shown);
}

}  // namespace vela
