#pragma once
// The achievements tab: every achievement of the content tables as a
// scrolling column of cells, earned ones with their picture and name,
// others with a lock and their hint (or "??"). Row i shows the i-th
// achievement in id order. The tab reads the progress store once per entry
// and showing, clears the tab bar's "new" mark when it comes to the front,
// and writes nothing else. Built from its template under the game screen.

#include <string_view>
#include <vector>

#include "engine/resources/template.h"
#include "game/collections/collection_tab_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct Achievement;

class AchievementUIComponent : public CollectionTabComponent {
public:
    // The state bits the cells read.
    static constexpr CollectionStateCache::Bits EARNED = 1;
    static constexpr CollectionStateCache::Bits HINTED = 2;
    // The summary line's text code ("{0} / {1}").
    static constexpr int SUMMARY_CODE = 9100;

    int fixedCellHeight = 360;
    // The cell template (an AchievementCellView on its root).
    orin::TemplateRef cellViewPrefab;

    // The list's delegate, the font on the cell template's views, hidden.
    void Initialize() override;

    int GetNumberOfCells(orin::ui::ListView& view) override;
    float GetCellViewSize(orin::ui::ListView& view, int dataIndex) override;
    orin::ui::ListCellView* GetCellView(orin::ui::ListView& view, int dataIndex, int cellIndex) override;

    // The achievement id of row `index` (0 when out of range).
    int IdAt(int index) const;
    // Earned and hint bits of `id`, read once per showing for row `index`.
    CollectionStateCache::Bits StateOf(int index, int id);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "AchievementUIComponent"; }

protected:
    void OnShowing() override;
    std::string Summary() override;

private:
    std::vector<int> m_ids;
};

}  // namespace vela
