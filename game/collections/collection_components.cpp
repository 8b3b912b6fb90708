/*
 * Ties each component of the collection screens to the name its template uses, so that a template
 * can ask for it by string. Everything happens in one function that fills the registry it is given
 * and keeps no state. Only the concrete cells are registered: the shared base
 * CharacterInfoCellView has no entry, although the list view code handles both character cells
 * through it.
 */
#include "game/collections/collection_components.h"

#include "engine/resources/component_registry.h"
#include "game/collections/achievement_cell_view.h"
#include "game/collections/achievement_info_ui.h"
#include "game/collections/achievement_ui_component.h"
#include "game/collections/character_info_add_item.h"
#include "game/collections/character_info_ui_component.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/collection_new_mark.h"
#include "game/collections/history_cell_view.h"
#include "game/collections/history_description_ui_component.h"
#include "game/collections/history_ui_component.h"
#include "game/collections/main_character_info_cell_view.h"
#include "game/collections/sub_character_info_cell_view.h"

namespace vela {

// Each string equals its class name. A renamed class needs its old string kept or its templates
// changed along with it, and a new component of these screens needs a line here before a template
// can name it.
void RegisterCollectionComponents(orin::ComponentRegistry& registry) {
    registry.Register<AchievementUIComponent>("AchievementUIComponent");
    registry.Register<AchievementCellView>("AchievementCellView");
    registry.Register<AchievementInfoUI>("AchievementInfoUI");
    registry.Register<HistoryUIComponent>("HistoryUIComponent");
    registry.Register<HistoryCellView>("HistoryCellView");
    registry.Register<HistoryDescriptionUIComponent>("HistoryDescriptionUIComponent");
    registry.Register<CharacterListUIComponent>("CharacterListUIComponent");
    registry.Register<MainCharacterInfoCellView>("MainCharacterInfoCellView");
    registry.Register<SubCharacterInfoCellView>("SubCharacterInfoCellView");
    registry.Register<CharacterInfoUIComponent>("CharacterInfoUIComponent");
    registry.Register<CharacterInfoAddItem>("CharacterInfoAddItem");
    registry.Register<CollectionNewMark>("CollectionNewMark");
}

}  // namespace vela
