/*
 * Turns the story map's text into NodeData records in one pass, collecting messages instead of
 * stopping at the first bad line. Parse cuts the text into lines and fields with Split, and the
 * Read helpers turn fields into numbers, with an empty optional for failure. A node is stored
 * after the last check of its line, so a rejected line leaves a message and no half-filled node.
 * The pieces are views into the caller's text, which must stay alive until Parse returns.
 */
#include "game/timeline/node_data_file.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "game/util/format.h"
#include "game/util/text.h"

namespace vela::Timeline3 {
namespace {

using util::Format;

// Gives one part more than there are separators, so blank pieces survive: "a||b" gives "a", "" and
// "b", and an empty input gives one empty part. Parse needs this to keep field positions fixed
// when a field is blank.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::optional<int> ReadInt(std::string_view s) {
    s = util::TrimWhiteSpace(s);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12a"; a value too large for an int shows up in `ec`.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> ReadFloat(std::string_view s) {
    s = util::TrimWhiteSpace(s);
    // from_chars takes no leading plus sign, so "+1.5" would fail without this.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A pair "a,b" when the field holds exactly two items; an error message in
// `error` when it does but one of them does not read.
std::optional<orin::Vec2> ReadPair(std::string_view field, std::string_view what, std::string& error) {
    const std::vector<std::string_view> items = Split(field, ',');
    // Another item count leaves `error` untouched, so the caller must look at `error` to tell an
    // absent pair from an unreadable one.
    if (items.size() != 2) return std::nullopt;
    const std::optional<float> a = ReadFloat(items[0]);
    const std::optional<float> b = ReadFloat(items[1]);
    if (!a || !b) {
        error = Format("the {0} \"{1}\" is not two numbers", what, util::TrimWhiteSpace(field));
        return std::nullopt;
    }
    return orin::Vec2{*a, *b};
}

}  // namespace

NodeDataFile NodeDataFile::Parse(std::string_view text, std::string_view fileName, const Configuration& config) {
    NodeDataFile out;
    std::unordered_set<int> seen;
    const std::vector<std::string_view> lines = Split(text, '\n');
    auto fail = [&](std::size_t line, const std::string& message) {
        out.errors.push_back(Format("{0}:{1}: {2}", fileName, line + 1, message));
    };
    // Line 1 is the header.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string_view line = util::TrimWhiteSpace(lines[n]);
        if (line.empty()) continue;
        std::vector<std::string_view> fields = Split(line, '|');
        if (fields.size() < 5) {
            fail(n, Format("expected five fields separated by \"|\", found {0}", fields.size()));
            continue;
        }
        for (std::string_view& f : fields) f = util::TrimWhiteSpace(f);

        const std::optional<int> number = ReadInt(fields[0]);
        if (!number) {
            fail(n, Format("the node number \"{0}\" is not a number", fields[0]));
            continue;
        }
        NodeData node(*number);

        bool ok = true;
        for (std::string_view item : Split(fields[1], ',')) {
            // Blank items are passed over: "3,,5" gives children 3 and 5, and an empty field gives
            // none.
            if (util::TrimWhiteSpace(item).empty()) continue;
            const std::optional<int> child = ReadInt(item);
            if (!child) {
                fail(n, Format("the child \"{0}\" is not a node number", util::TrimWhiteSpace(item)));
                ok = false;
                break;
            }
            node.AddChild(*child);
        }
        if (!ok) continue;

        std::string error;
        float width = config.UnitWidth;
        float height = 0.0f;
        if (const std::optional<orin::Vec2> size = ReadPair(fields[2], "size", error)) {
            // Width and height fall back separately: "0,40" gives the unit width and a height of
            // 40. A field that is not two items gets the unit size for both.
            width = size->x == 0.0f ? config.UnitWidth : size->x;
            height = size->y;
        }
        if (height == 0.0f) height = config.UnitHeight;
        orin::Vec2 offset;
        // Skipped after a size error, so the line reports that one message and the offset cannot
        // overwrite it.
        if (error.empty()) {
            if (const std::optional<orin::Vec2> pair = ReadPair(fields[3], "offset", error)) offset = *pair;
        }
        if (!error.empty()) {
            fail(n, error);
            continue;
        }
        node.SetSize(width, height);
        node.SetOffsetPosition(offset.x, offset.y);

        const std::string_view letter = fields[4];
        if (letter == "L" || letter.empty()) {
            node.SetAlign(Align::Left);
        } else if (letter == "C") {
            node.SetAlign(Align::Center);
        } else if (letter == "R") {
            node.SetAlign(Align::Right);
        } else {
            fail(n, Format("the align \"{0}\" is not L, C or R", letter));
            continue;
        }

        // The number is claimed last, so a line rejected above does not block a later good line
        // with the same number.
        if (!seen.insert(node.index()).second) {
            fail(n, Format("node {0} is described again; its first line is kept", node.index()));
            continue;
        }
        out.nodes.push_back(std::move(node));
    }
    return out;
}

}  // namespace vela::Timeline3
