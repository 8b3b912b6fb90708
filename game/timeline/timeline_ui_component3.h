#pragma once
// The story map: the graph of the sample story's chapters, routes and
// endings (a TimelineView in a scroll view) with the map cells of
// TimelineData over it. It builds its graph when it first starts, with its
// own settings (slots 300 × 300, gaps 200, canvas margins 100), makes the
// cells once and refreshes them each time it is shown.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_element.h"
#include "game/timeline/timeline_cell.h"
#include "game/timeline/timeline_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimelineUIComponent3 : public orin::ui::UIElement {
public:
    orin::Ref<orin::ui::ScrollRect> scrollRect;
    orin::Ref<Timeline3::TimelineView> m_Timelineview;
    // One template per cell type.
    orin::TemplateRef titleCellPrefab;       // end titles
    orin::TemplateRef chapterTitleCellPrefab;  // chapter titles
    orin::TemplateRef historyCellPrefab;
    orin::TemplateRef checkpointCellPrefab;

    // The graph tab's settings.
    static Timeline3::Configuration MapConfiguration();

    // Builds the graph and the cells on the first call; later calls refresh.
    void Refresh();
    const std::vector<orin::Ref<TimelineCell>>& cells() const { return m_cells; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimelineUIComponent3"; }

protected:
    void Start() override;
    void OnEnable() override;

private:
    void BuildCells();

    bool m_built = false;
    std::vector<orin::Ref<TimelineCell>> m_cells;
};

}  // namespace vela
