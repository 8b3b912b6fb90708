/*
 * Acts as the list's data source: rows map to ids through m_ids, and state bits are cached by row.
 * Initialize rebuilds both, and the cells and the summary line then read state through the same
 * StateOf, so they agree within a showing.
 */
#include "game/collections/achievement_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/achievement_cell_view.h"
#include "game/collections/collection_layout.h"
#include "game/progress/data_manager.h"

namespace vela {

void AchievementUIComponent::Fields(orin::FieldMap& f) {
    CollectionTabComponent::Fields(f);
    f("fixedCellHeight", fixedCellHeight);
    f("cellViewPrefab", cellViewPrefab);
}

void AchievementUIComponent::Initialize() {
    CollectionFill::ForgetSprites();
    // The table does not change while the game runs; the ids are read again
    // at each chat start all the same (a test or a reload may swap it).
    m_ids = CollectionLayout::AchievementIds();
    // One slot per id, sized before the base class sets up, so rows asked for from then on have
    // their place in the cache.
    m_states.Resize(m_ids.size());
    CollectionTabComponent::Initialize();
}

void AchievementUIComponent::OnShowing() { DataManager::AchievementUpdated(false); }

std::string AchievementUIComponent::Summary() {
    int earned = 0;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        // This visits all rows, so it also fills the cache for cells that have not been scrolled
        // into view.
        if (StateOf(static_cast<int>(i), m_ids[i]) & EARNED) ++earned;
    }
    return CountLine(SUMMARY_CODE, earned, static_cast<int>(m_ids.size()));
}

int AchievementUIComponent::IdAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_ids.size()) return 0;
    return m_ids[static_cast<std::size_t>(index)];
}

// The cache is keyed by row alone, so `id` must be the one IdAt gives for `index`. An earned
// achievement with its hint open yields 1 | 2 = 3.
CollectionStateCache::Bits AchievementUIComponent::StateOf(int index, int id) {
    return m_states.Get(static_cast<std::size_t>(index), [id] {
        CollectionStateCache::Bits bits = 0;
        if (DataManager::GetAchievementState(id)) bits |= EARNED;
        if (DataManager::GetAchievementHintState(id)) bits |= HINTED;
        return bits;
    });
}

int AchievementUIComponent::GetNumberOfCells(orin::ui::ListView& /*view*/) { return static_cast<int>(m_ids.size()); }

float AchievementUIComponent::GetCellViewSize(orin::ui::ListView& /*view*/, int /*dataIndex*/) {
    return static_cast<float>(fixedCellHeight);
}

orin::ui::ListCellView* AchievementUIComponent::GetCellView(orin::ui::ListView& view, int dataIndex, int /*cellIndex*/) {
    AchievementCellView* cell = view.GetCellView<AchievementCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    // The owner has to be set before SetData, which takes the row's id and state from it.
    cell->Initialize(this);
    cell->SetData(dataIndex);
    return cell;
}

}  // namespace vela
