#include "game/timeline/timeline_components.h"

#include "engine/resources/component_registry.h"
#include "game/timeline/time_line_chapter_item.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/time_line_route_item.h"
#include "game/timeline/time_line_route_pop_ui.h"
#include "game/timeline/timeline_ui_component2.h"

namespace vela {

void RegisterTimelineComponents(orin::ComponentRegistry& registry) {
    registry.Register<TimelineUIComponent2>("TimelineUIComponent2");
    registry.Register<TimeLineChapterItem>("TimeLineChapterItem");
    registry.Register<TimeLineRoutePopUI>("TimeLineRoutePopUI");
    registry.Register<TimeLineRouteItem>("TimeLineRouteItem");
    registry.Register<TimeLineRouteInfoUI>("TimeLineRouteInfoUI");
}

}  // namespace vela
