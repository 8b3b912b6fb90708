/*
 * Turns the JSON text of the story map into cells. Parse rejects the whole document only when it
 * has no "data" list; after that it checks cell by cell, reports the first problem of a bad cell
 * with its place in the list and goes on with the next. Keys that are left out keep the defaults
 * of CellInfo.
 */
#include "game/timeline/timeline_data.h"

// The cells file's reader, apart from the rest of TimelineData so that the
// content lint can read the file without the game's progress store.

#include <limits>

#include <nlohmann/json.hpp>

#include "game/util/format.h"

namespace vela {

namespace {

// A missing key counts as success and leaves `out` alone. A fraction such as 1.5 or a text fails.
// The value is read as long long first, so that 3000000000 is refused instead of being cut down to
// an int.
bool ReadInt(const nlohmann::json& cell, const char* key, int& out) {
    const auto it = cell.find(key);
    if (it == cell.end()) return true;
    if (!it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

TimelineData TimelineData::Parse(std::string_view json, std::string_view name, std::vector<std::string>& errors) {
    TimelineData out;
    // The last argument turns exceptions off: broken JSON gives a discarded value, which the next
    // check catches.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("data") || !doc["data"].is_array()) {
        errors.push_back(util::Format("{0}: not an object with a \"data\" list of cells", name));
        return out;
    }
    const nlohmann::json& cells = doc["data"];
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const nlohmann::json& cell = cells[n];
        auto fail = [&](std::string_view what) {
            errors.push_back(util::Format("{0}: /data/{1}: {2}", name, n, what));
        };
        if (!cell.is_object()) {
            fail("a cell is an object");
            continue;
        }
        CellInfo info;
        int type = 0;
        // The range is checked before the cast, since a number outside 0 to 3 would make an enum
        // value no cell handles. A cell without the key stays 0, a title.
        if (!ReadInt(cell, "cellType", type) || type < 0 || type > 3) {
            fail("cellType is 0 (title), 1 (checkpoint), 2 (history) or 3 (end title)");
            continue;
        }
        info.cellType = static_cast<CellType>(type);
        if (!ReadInt(cell, "chapterId", info.chapterId) || !ReadInt(cell, "chapterCode", info.chapterCode) ||
            !ReadInt(cell, "titleCode", info.titleCode)) {
            fail("chapterId, chapterCode and titleCode are whole numbers");
            continue;
        }
        if (const auto p = cell.find("position"); p != cell.end()) {
            if (!p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number()) {
                fail("position is two numbers");
                continue;
            }
            info.position = {(*p)[0].get<float>(), (*p)[1].get<float>()};
        }
        bool routesOk = true;
        if (const auto r = cell.find("routeId"); r != cell.end()) {
            routesOk = r->is_array();
            // If routeId is no list, an empty one is walked instead and the flag alone carries the
            // failure. The flag is needed because a continue in here would only move on to the
            // next route, not drop the cell.
            for (const auto& id : routesOk ? *r : nlohmann::json::array()) {
                if (!id.is_number_integer()) {
                    routesOk = false;
                    break;
                }
                info.routeId.push_back(id.get<int>());
            }
        }
        if (!routesOk) {
            fail("routeId is a list of route numbers");
            continue;
        }
        if (const auto s = cell.find("sprite"); s != cell.end()) {
            if (!s->is_string()) {
                fail("sprite is a picture name");
                continue;
            }
            info.sprite = s->get<std::string>();
        }
        // Reached only by cells that passed every check. After a rejected cell, places in `data`
        // no longer match the numbers in the error messages, which count the file's cells.
        out.data.push_back(std::move(info));
    }
    return out;
}

}  // namespace vela
