/*
 * Feeds the characters tab's list view from one vector of entries built out of the character
 * table. Initialize rebuilds that vector; after that the view asks for a count, a height and a
 * cell by index, and all three answers read the same vector. The type decides the rest: the main
 * character flag picks both height and template, and showStat travels with the entry to the
 * profile panel. Progress is not stored in the entries, so Summary asks the progress store each
 * time.
 */
#include "game/collections/character_list_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/character_info_cell_view.h"
#include "game/content/table.h"
#include "game/progress/data_manager.h"

namespace vela {

void CharacterListUIComponent::Fields(orin::FieldMap& f) {
    // The base's fields have to be mapped by this call, since this function lists only the tab's
    // own.
    CollectionTabComponent::Fields(f);
    f("mainCharacterCellFixedHeight", mainCharacterCellFixedHeight);
    f("subCharacterCellFixedHeight", subCharacterCellFixedHeight);
    f("mainCharacterCellPrefab", mainCharacterCellPrefab);
    f("subCharacterCellPrefab", subCharacterCellPrefab);
}

std::vector<CharacterListUIComponent::CharacterInfo> CharacterListUIComponent::BuildCharacterInfo() {
    std::vector<CharacterInfo> entries;
    for (const Character& c : Table::Get().Character) {
        if (c.type == 3) continue;
        // Type 1 gets the affinity bar and type 0 is the main character; a type that is neither,
        // other than the skipped 3, is listed with both flags off.
        entries.push_back({c.num, c.infoTextID, c.type == 1, c.type == 0});
    }
    return entries;
}

void CharacterListUIComponent::LoadCharacterInfoFromDB() {
    if (!characterInfo.empty()) return;
    characterInfo = BuildCharacterInfo();
}

void CharacterListUIComponent::Initialize() {
    CollectionFill::ForgetSprites();
    // LoadCharacterInfoFromDB leaves a filled vector alone, so it must be emptied first to be
    // rebuilt, and it is full again before the base's Initialize runs.
    characterInfo.clear();
    LoadCharacterInfoFromDB();
    CollectionTabComponent::Initialize();
}

// CollectionNewMark polls this same flag, so clearing it also takes the dot off the tab button.
void CharacterListUIComponent::OnShowing() { DataManager::CharacterInfoUpdated(false); }

std::string CharacterListUIComponent::Summary() {
    int met = 0;
    for (const CharacterInfo& entry : characterInfo) {
        // The main character counts as met whatever the store says: with four others, two of them
        // met, the line gets 3 of 5.
        if (entry.isMainCharacter || DataManager::GetCharacterState(entry.id)) ++met;
    }
    return CountLine(SUMMARY_CODE, met, static_cast<int>(characterInfo.size()));
}

int CharacterListUIComponent::GetNumberOfCells(orin::ui::ListView& /*view*/) {
    return static_cast<int>(characterInfo.size());
}

float CharacterListUIComponent::GetCellViewSize(orin::ui::ListView& /*view*/, int dataIndex) {
    const bool main = dataIndex >= 0 && static_cast<std::size_t>(dataIndex) < characterInfo.size() &&
                      characterInfo[static_cast<std::size_t>(dataIndex)].isMainCharacter;
    return static_cast<float>(main ? mainCharacterCellFixedHeight : subCharacterCellFixedHeight);
}

orin::ui::ListCellView* CharacterListUIComponent::GetCellView(orin::ui::ListView& view, int dataIndex,
                                                              int /*cellIndex*/) {
    if (dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= characterInfo.size()) return nullptr;
    const CharacterInfo& entry = characterInfo[static_cast<std::size_t>(dataIndex)];
    // The template follows the same flag as GetCellViewSize; if the two differed, a cell would sit
    // in a slot of the wrong height.
    CharacterInfoCellView* cell =
        view.GetCellView<CharacterInfoCellView>(entry.isMainCharacter ? mainCharacterCellPrefab : subCharacterCellPrefab);
    if (!cell) return nullptr;
    cell->Initialize();
    cell->SetData(entry);
    return cell;
}

}  // namespace vela
