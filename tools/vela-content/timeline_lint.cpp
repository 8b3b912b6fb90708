/*
 * Gathers the record numbers the content defines into sets, then checks the two route map files
 * against them in turn, adding to a single list of findings. Cells of the first file are looked up
 * one by one in those sets and in the caller's sprite names. The second file is only loaded
 * through the game's own layout class, whose load errors become findings. Nothing here stops at
 * the first problem.
 */
#include "tools/vela-content/timeline_lint.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "game/content/sprite_name.h"
#include "game/timeline/configuration.h"
#include "game/timeline/timeline_data.h"
#include "game/timeline/timeline_layout.h"
#include "game/util/format.h"

namespace vela::tool {

namespace fs = std::filesystem;
using util::Format;

namespace {

// Replaces the whole of `out`, so one buffer can serve both files; it returns false, leaving `out`
// as it was, when the file cannot be opened.
bool ReadAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

std::vector<LintFinding> LintTimeline(const ContentSet& content, const std::unordered_set<std::string>& spriteNames,
                                      const fs::path& resourcesDir) {
    std::vector<LintFinding> out;
    std::unordered_set<int> routes, chapters, nodes, texts;
    for (const auto& r : content.routes) routes.insert(r.record.num);
    // Keyed by the record's chapter, not its num, because title and history cells refer to
    // chapters.
    for (const auto& t : content.timelines) chapters.insert(t.record.chapter);
    for (const auto& n : content.nodes) nodes.insert(n.record.num);
    for (const auto& t : content.texts) texts.insert(t.record.num);

    const fs::path cellsFile = resourcesDir / "TimelineData.json";
    std::string text;
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; it counts as an absent file.
    if (fs::exists(cellsFile, ec) && ReadAll(cellsFile, text)) {
        std::vector<std::string> errors;
        const TimelineData data = TimelineData::Parse(text, "TimelineData.json", errors);
        for (const std::string& e : errors) out.push_back({"TimelineData", "file", e});
        for (std::size_t n = 0; n < data.data.size(); ++n) {
            const TimelineData::CellInfo& cell = data.data[n];
            // The index is zero-based, so the third cell is reported as /data/2.
            const std::string id = Format("/data/{0}", n);
            auto add = [&](std::string message) { out.push_back({"TimelineData", id, std::move(message)}); };
            if (cell.routeId.empty()) add("the cell names no route, so it never opens");
            for (int route : cell.routeId) {
                if (!routes.count(route)) add(Format("route {0} has no Route record", route));
            }
            // The cell type decides what chapterId means: a chapter for titles and history, a
            // story node number for checkpoints. End titles leave it unchecked.
            switch (cell.cellType) {
                case TimelineData::CellType::Title:
                case TimelineData::CellType::History:
                    if (!chapters.count(cell.chapterId)) add(Format("chapter {0} is not in the Timeline table", cell.chapterId));
                    break;
                case TimelineData::CellType::Checkpoint:
                    if (!nodes.count(cell.chapterId)) add(Format("the restart node {0} is not a story node", cell.chapterId));
                    break;
                case TimelineData::CellType::EndTitle:
                    break;
            }
            for (const auto& [field, code] : {std::pair{"chapterCode", cell.chapterCode}, std::pair{"titleCode", cell.titleCode}}) {
                // Code 0 means no text and is not looked up.
                if (code != 0 && !texts.count(code)) add(Format("{0} {1} has no Language record", field, code));
            }
            // The set must hold short names, since the cell's name is shortened before the lookup.
            if (!cell.sprite.empty() && !spriteNames.count(std::string(ShortSpriteName(cell.sprite)))) {
                add(Format("sprite \"{0}\" is in no atlas", cell.sprite));
            }
        }
    }

    const fs::path mapFile = resourcesDir / "Timeline" / "StoryMap.txt";
    if (fs::exists(mapFile, ec) && ReadAll(mapFile, text)) {
        Timeline3::TimelineLayout layout;
        // Only the errors are read from this layout, which is then dropped.
        layout.Load(text, "Timeline/StoryMap.txt", Timeline3::Configuration{}, {300.0f, 300.0f});
        for (const std::string& e : layout.errors()) out.push_back({"StoryMap", "file", e});
    }
    return out;
}

}  // namespace vela::tool
