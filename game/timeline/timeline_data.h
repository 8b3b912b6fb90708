#pragma once
// The cells of the story map: chapter titles, checkpoints, history buttons
// and end titles, each with its place on the map, its chapter (for a
// checkpoint: the node the story restarts at), the routes that open it, its
// texts and its picture. Read from the resource "TimelineData.json" on first
// use in a world and kept; a bad file or cell is reported and left out.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace vela {

class TimelineData {
public:
    static constexpr std::string_view RESOURCE = "TimelineData.json";

    enum class CellType : int { Title = 0, Checkpoint = 1, History = 2, EndTitle = 3 };

    struct CellInfo {
        CellType cellType = CellType::Title;
        orin::Vec2 position;
        int chapterId = 0;
        std::vector<int> routeId;
        int chapterCode = 0;
        int titleCode = 0;
        std::string sprite;

        // Whether any of the routes is reached; false for none listed.
        bool IsRouteCleared() const;
    };

    std::vector<CellInfo> data;

    // The world's cells, read on first use.
    static const TimelineData& Instance();
    // Reads the JSON text; problems go to `errors` as "name: /path: message".
    static TimelineData Parse(std::string_view json, std::string_view name, std::vector<std::string>& errors);
};

}  // namespace vela
