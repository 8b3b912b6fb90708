#pragma once
// The places of the game's own screens where the layout check lays a UI
// text out: the collections (achievement, character and album cells and
// sheets), the notices (the banner and the other games' notice), the
// message boxes' buttons, the route map's cells and the route lists, and
// the credits. Each box is read from the template of the screen that shows
// the text, at the node the screen's component names; the codes come from
// the content records and the screens' own constants.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/vela-content/content_set.h"
#include "tools/vela-content/layout_check.h"
#include "tools/vela-content/layout_check_templates.h"

namespace vela::tool {

// A text row shown in a box. The screen may show it inside a line of its
// own: `format` then holds "{0}" for the text and "{1}" for the text of
// row `other` in the same language ("{0}\n???" on a map cell not reached).
struct UiPlace {
    int code = 0;
    TextBox box;
    std::string format;
    int other = 0;
};

// Fills "{0}" with `text` and "{1}" with `other`; the format alone when
// it is empty is the text itself.
std::string ComposePlace(const std::string& format, std::string_view text, std::string_view other);

std::vector<UiPlace> ScreenPlaces(LayoutTemplates& templates, const ContentSet& content,
                                  const std::filesystem::path& resourcesDir, std::vector<std::string>& errors);

// The boxes the credits roll in (the credits sheet and the ending's roll).
std::vector<TextBox> CreditBoxes(LayoutTemplates& templates, std::vector<std::string>& errors);

}  // namespace vela::tool
