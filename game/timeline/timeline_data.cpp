/*
 * Loads the story map's cells once per world and answers whether a cell's routes are reached. The
 * cells sit in a slot of the world's services, so another world reads its own.
 */
#include "game/timeline/timeline_data.h"

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "game/progress/data_manager.h"

namespace vela {

namespace {

struct TimelineDataSlot {
    bool loaded = false;
    TimelineData data;
};

}  // namespace

bool TimelineData::CellInfo::IsRouteCleared() const {
    for (int route : routeId) {
        if (DataManager::GetRouteState(route)) return true;
    }
    return false;
}

const TimelineData& TimelineData::Instance() {
    TimelineDataSlot& slot = orin::World::Get().services().Get<TimelineDataSlot>();
    if (!slot.loaded) {
        // Set before the read, so a missing or bad file is reported once and then leaves an empty
        // list, rather than being read again on every call.
        slot.loaded = true;
        std::string error;
        const auto text = orin::Resources::Get().LoadText(RESOURCE, error);
        if (!text) {
            orin::ReportError("TimelineData: " + error);
        } else {
            std::vector<std::string> errors;
            slot.data = Parse(text->text(), RESOURCE, errors);
            for (const std::string& e : errors) orin::ReportError(e);
        }
    }
    return slot.data;
}

}  // namespace vela
