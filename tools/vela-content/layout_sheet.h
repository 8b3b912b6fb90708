#pragma once
// The contact sheets of the layout check: every text it laid out, drawn in
// its box by the game's renderer off screen, one column of boxes down a
// 1080 x 1920 page, each under a caption naming its record. A box's outline
// is grey, or red (with a red ground) when its text does not fit it, in a
// box of any kind (a bubble or button too narrow for a word as much as a
// fixed box that drops lines). The credits, light on dark in the game, get
// dark pages. Pages per language and screen kind: DIR/JPN_choice_001.png, ...

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/vela-content/layout_check.h"

namespace vela::tool {

class LayoutSheets {
public:
    // A text as the check laid it out: `height` is the box's, or the text's
    // own for a box that grows.
    void Add(const std::string& lang, const TextBox& box, std::string caption, std::string text, std::string fontName,
             float height, bool overflow);

    // Renders and writes every page, the texts in the fonts of `fontsManifest`;
    // answers the number written. A page that cannot be drawn or written is
    // reported in `errors`.
    std::size_t Write(const std::filesystem::path& dir, const std::filesystem::path& fontsManifest,
                      std::vector<std::string>& errors) const;

    std::size_t entries() const;

private:
    struct Entry {
        TextBox box;
        std::string caption;
        std::string text;
        std::string fontName;
        float height = 0.0f;
        bool overflow = false;
    };
    std::map<std::pair<std::string, std::string>, std::vector<Entry>> m_groups;  // (lang, screen) -> texts
};

}  // namespace vela::tool
