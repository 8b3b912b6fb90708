#pragma once
// The picture of the story `vela-content explore --map` writes: one box per
// node, or per run of plain lines that follow one another, choices and
// outcomes drawn in shapes of their own, each answer's edge labelled with
// its text in the chosen language, and what the walk never reached greyed.
// Laid out by Graphviz's `dot`, run as a child process.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vela-content/content_set.h"
#include "tools/vela-content/explore.h"

namespace vela::tool {

struct StoryMap {
    std::string dot;    // the graph in dot's language
    std::size_t boxes = 0;
};

// The map of `chapter`'s nodes (every chapter when none), answer texts from
// the language column `lang` ("eng", "kor", ...).
StoryMap BuildStoryMap(const ContentSet& content, const ExploreReport& report, std::optional<int> chapter,
                       std::string_view lang);

// Runs `dot -Tsvg` on the graph into `svg`. False with `error` set when dot
// cannot be run or fails; nothing is left at `svg` then.
bool RenderSvg(const std::string& dot, const std::filesystem::path& svg, std::string& error);

// Above this many boxes a map of the whole story takes dot minutes: the map
// is drawn per chapter instead.
inline constexpr std::size_t kMapBoxesPerPicture = 3000;

// Writes the map to `svg` (the graph text itself when the name ends in
// ".dot"), or per chapter to `<stem>-chN.svg` beside it when
// the whole story is too big for one picture. The files written, or an error.
struct MapResult {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> notes;
    std::string error;
    bool ok() const { return error.empty(); }
};
MapResult WriteStoryMap(const ContentSet& content, const ExploreReport& report, std::optional<int> chapter,
                        std::string_view lang, const std::filesystem::path& svg);

}  // namespace vela::tool
