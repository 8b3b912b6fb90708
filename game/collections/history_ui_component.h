#pragma once
// The history tab, the game's encyclopedia: a scrolling grid of entries,
// `contentCountPerCell` to a row, each a square picture button with a
// caption. Slot k of the grid is history id 23000 + k; a slot whose id is
// not in the table is hidden, and the grid reaches the highest id, so a gap
// in the ids hides neither the entries after it nor the last one. Reads
// the progress store once per entry and showing, clears the tab bar's "new"
// mark when it comes to the front, writes nothing else.

#include <string_view>

#include "engine/resources/template.h"
#include "game/collections/collection_tab_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class HistoryUIComponent : public CollectionTabComponent {
public:
    static constexpr CollectionStateCache::Bits FOUND = 1;
    static constexpr CollectionStateCache::Bits HINTED = 2;
    static constexpr CollectionStateCache::Bits DISABLED = 4;
    static constexpr int SUMMARY_CODE = 9101;

    int fixedContentHeight = 380;
    // Entries per row; the row template has as many slots.
    int contentCountPerCell = 2;
    // The row template (a HistoryCellView on its root).
    orin::TemplateRef cellViewPrefab;

    void Initialize() override;

    int GetNumberOfCells(orin::ui::ListView& view) override;
    float GetCellViewSize(orin::ui::ListView& view, int dataIndex) override;
    orin::ui::ListCellView* GetCellView(orin::ui::ListView& view, int dataIndex, int cellIndex) override;

    // Found, hint and disabled bits of history id `id`, read once per showing.
    CollectionStateCache::Bits StateOf(int id);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "HistoryUIComponent"; }

protected:
    void OnShowing() override;
    std::string Summary() override;

private:
    int m_rows = 0;
};

}  // namespace vela
