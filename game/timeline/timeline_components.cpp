/*
 * Ties the component classes of the route map and the story map to the names they are registered
 * under, all in a single call on the registry passed in.
 */
#include "game/timeline/timeline_components.h"

#include "engine/resources/component_registry.h"
#include "game/timeline/play_history_ui_component.h"
#include "game/timeline/time_line_chapter_item.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/time_line_route_item.h"
#include "game/timeline/time_line_route_pop_ui.h"
#include "game/timeline/timeline_cell.h"
#include "game/timeline/timeline_ui_component2.h"
#include "game/timeline/timeline_ui_component3.h"
#include "game/timeline/timeline_view.h"

namespace vela {

// The string, not the C++ class name, is the key, so a class can be renamed freely while its
// string must stay in step with the templates that use it. The base class TimelineCell has no
// entry; only its derived cells do.
void RegisterTimelineComponents(orin::ComponentRegistry& registry) {
    registry.Register<TimelineUIComponent2>("TimelineUIComponent2");
    registry.Register<TimeLineChapterItem>("TimeLineChapterItem");
    registry.Register<TimeLineRoutePopUI>("TimeLineRoutePopUI");
    registry.Register<TimeLineRouteItem>("TimeLineRouteItem");
    registry.Register<TimeLineRouteInfoUI>("TimeLineRouteInfoUI");
    registry.Register<PlayHistoryUIComponent>("PlayHistoryUIComponent");
    registry.Register<TimelineUIComponent3>("TimelineUIComponent3");
    registry.Register<Timeline3::TimelineView>("TimelineView");
    // Registered with its namespace in front, unlike TimelineView above.
    registry.Register<Timeline3::Node>("Timeline3.Node");
    registry.Register<TitleCell>("TitleCell");
    registry.Register<ChapterTitleCell>("ChapterTitleCell");
    registry.Register<HistoryCell>("HistoryCell");
    registry.Register<CheckpointCell>("CheckpointCell");
}

}  // namespace vela
