/*
 * Fills the story map once and refreshes its cells after that. Start makes the first Refresh,
 * which builds the graph view, sizes the scroll content to the graph and creates the cells. The
 * same call then goes on to set the data of the cells, so the first showing is filled too.
 */
#include "game/timeline/timeline_ui_component3.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/localisation/font_manager.h"

namespace vela {

Timeline3::Configuration TimelineUIComponent3::MapConfiguration() {
    using namespace Timeline3;
    return Configuration(300, 300, 200, 200, Align::Top, true, true, true, LinkLineType::Bent, 0,
                         EndPointPosType::Out, 100, 100, false);
}

void TimelineUIComponent3::Fields(orin::FieldMap& f) {
    f("scrollRect", scrollRect);
    f("m_Timelineview", m_Timelineview);
    f("titleCellPrefab", titleCellPrefab);
    f("chapterTitleCellPrefab", chapterTitleCellPrefab);
    f("historyCellPrefab", historyCellPrefab);
    f("checkpointCellPrefab", checkpointCellPrefab);
}

void TimelineUIComponent3::Start() { Refresh(); }

void TimelineUIComponent3::OnEnable() {
    // An enable that comes before the first build does nothing, as Start does the building.
    if (m_built) Refresh();
}

void TimelineUIComponent3::Refresh() {
    if (!m_built) {
        // Set before the work, so the build is tried once: if the view is missing now, the graph
        // is not built later, while the cells are still made.
        m_built = true;
        if (Timeline3::TimelineView* view = m_Timelineview.Get()) {
            view->Build(MapConfiguration());
            if (orin::ui::ScrollRect* scroll = scrollRect.Get(); scroll && scroll->content()) {
                // The canvas size is known only after Build has loaded the nodes.
                scroll->content()->SetSizeDelta(view->layout().canvasSize());
            }
        }
        BuildCells();
    }
    for (const auto& cell : m_cells) {
        if (TimelineCell* c = cell.Get()) c->SetData();
    }
}

void TimelineUIComponent3::BuildCells() {
    Timeline3::TimelineView* view = m_Timelineview.Get();
    orin::GameObject* root = view ? view->cellRoot() : gameObject();
    for (const TimelineData::CellInfo& info : TimelineData::Instance().data) {
        const orin::TemplateRef* tpl = nullptr;
        switch (info.cellType) {
            // Title takes the chapter title template and EndTitle the plain title one, so the
            // names do not pair up directly.
            case TimelineData::CellType::Title: tpl = &chapterTitleCellPrefab; break;
            case TimelineData::CellType::Checkpoint: tpl = &checkpointCellPrefab; break;
            case TimelineData::CellType::History: tpl = &historyCellPrefab; break;
            case TimelineData::CellType::EndTitle: tpl = &titleCellPrefab; break;
        }
        if (!tpl || !*tpl) continue;
        orin::GameObject* go = (*tpl)->Instantiate(root);
        TimelineCell* cell = go ? go->GetComponent<TimelineCell>() : nullptr;
        if (!cell) continue;
        FontManager::Get().ChangeFont(go);
        cell->Initialize(info);
        m_cells.emplace_back(cell);
    }
}

}  // namespace vela
