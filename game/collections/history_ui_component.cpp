/*
 * Maps history ids to grid rows and serves the list from a cache of progress bits. The summary
 * runs before the list reloads and asks for the state of each entry it counts, so the cells filled
 * afterwards in the same showing find their answers already kept.
 */
#include "game/collections/history_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "game/collections/collection_layout.h"
#include "game/collections/history_cell_view.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/progress/data_manager.h"

namespace vela {

void HistoryUIComponent::Fields(orin::FieldMap& f) {
    CollectionTabComponent::Fields(f);
    f("fixedContentHeight", fixedContentHeight);
    f("contentCountPerCell", contentCountPerCell);
    f("cellViewPrefab", cellViewPrefab);
}

void HistoryUIComponent::Initialize() {
    CollectionFill::ForgetSprites();
    const int maxId = CollectionLayout::HistoryMaxId(Define::HISTORY_INI);
    m_rows = CollectionLayout::HistoryRowCount(maxId, Define::HISTORY_INI, contentCountPerCell);
    // One place per id up to the highest, gaps included: 23000 to 23010 needs 11. Done before the
    // base call, which makes this tab the list's delegate.
    m_states.Resize(static_cast<std::size_t>(maxId - Define::HISTORY_INI + 1));
    CollectionTabComponent::Initialize();
}

void HistoryUIComponent::OnShowing() { DataManager::HistoryUpdated(false); }

std::string HistoryUIComponent::Summary() {
    int found = 0;
    int total = 0;
    for (const History& h : Table::Get().History) {
        if (h.num < Define::HISTORY_INI) continue;
        ++total;
        if (StateOf(h.num) & FOUND) ++found;
    }
    return CountLine(SUMMARY_CODE, found, total);
}

CollectionStateCache::Bits HistoryUIComponent::StateOf(int id) {
    // An id below the first would wrap to a huge index here, which the cache takes as outside its
    // range and reads without keeping.
    return m_states.Get(static_cast<std::size_t>(id - Define::HISTORY_INI), [id] {
        CollectionStateCache::Bits bits = 0;
        if (DataManager::GetHistoryState(id)) bits |= FOUND;
        if (DataManager::GetHistoryHintState(id)) bits |= HINTED;
        if (DataManager::GetHistoryDisableState(id)) bits |= DISABLED;
        return bits;
    });
}

int HistoryUIComponent::GetNumberOfCells(orin::ui::ListView& /*view*/) { return m_rows; }

float HistoryUIComponent::GetCellViewSize(orin::ui::ListView& /*view*/, int /*dataIndex*/) {
    return static_cast<float>(fixedContentHeight);
}

orin::ui::ListCellView* HistoryUIComponent::GetCellView(orin::ui::ListView& view, int dataIndex, int /*cellIndex*/) {
    HistoryCellView* row = view.GetCellView<HistoryCellView>(cellViewPrefab);
    if (!row) return nullptr;
    // The owner goes in before the data, because filling the slots asks it for their state.
    row->Initialize(this);
    row->SetData(dataIndex * contentCountPerCell);
    return row;
}

}  // namespace vela
