#pragma once
// The text rules the chat cells and the overlays share: how a story line
// becomes the text of a dialogue row (the affinity of an inserted character
// in "{0}", line breaks of the data dropped, ";" as the line break), blanks
// as no-break spaces, and how a label takes the size of its text up to a
// maximum width.

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace orin::ui {
class Text;
}

namespace vela {

// The text of node `nodeId`'s line as a dialogue row shows it. A slot 1
// Insert whose value is not a number is reported and inserts character 0.
std::string ChatCellText(int nodeId);

// Every line-break character removed, every ";" turned into a line break.
std::string ChatCellLineBreaks(std::string_view text);

// Every blank (U+0020) as a no-break space (U+00A0), so a line wraps only
// where the content put a ";".
std::string ChatCellNoBreakSpaces(std::string_view text);

// Styles the label for the reading options (StoryTextLook), sizes it to
// (maxWidth, 0), then to the smaller of its preferred width and maxWidth by
// its preferred height for that width; answers the size.
orin::Vec2 FitChatCellText(orin::ui::Text& text, float maxWidth);

}  // namespace vela
