#pragma once
// `vela-content layout-check`: every UI text and story line of every
// language laid out with the game's text engine, in the font the game gives
// that language (the fonts manifest and its own fallback chain), in the box
// of each place that shows it. The boxes come from the templates under
// the resources' "Prefabs/": chat bubbles at their widths, system lines,
// monologue and focus overlays, choice buttons, name plates, outcome
// panels, the title's message box, the panel titles a template names by
// code, the collections' cells and sheets, the notices, the message boxes'
// buttons, the route map's cells and the credits; any other UI text in a
// popup's message. Story lines are laid out twice: at the template's size
// and at the largest text size of the reading options. Findings are
// "table:id:lang: message":
//   - glyphs none of the language's faces draws (glyph 0 after shaping),
//   - a fixed box that drops lines or is too narrow for a line, a box of
//     any kind too narrow for a word (the line breaks inside it),
//   - a rich-text tag the parser leaves as text,
//   - a "{n}" the Korean source has and the translation lacks, or the other
//     way round,
//   - a line that starts where the language's breaking rules forbid it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/text_settings.h"

namespace vela::tool {

struct LayoutFinding {
    std::string table;  // "LanguageKOR", "Chat3KOR"
    int id = 0;
    std::string lang;   // "JPN"
    std::string message;

    // "table:id:lang: message"
    std::string ToString() const;
};

// One place a text shows in, read from a template.
struct TextBox {
    // screen kind: chat, system, monolog, focus, choice, name, outcome, title, panel, popup,
    // collection, notice, button, map, route, credit
    std::string screen;
    std::string name;    // "Prefabs/Main/LoadingUI:MessageBox/ContinueText"
    float width = 0.0f;
    float height = 0.0f;       // 0: the box grows with its text
    float fontSize = 40.0f;
    orin::text::FontStyle fontStyle = orin::text::FontStyle::Normal;
    orin::text::TextAnchor alignment = orin::text::TextAnchor::UpperLeft;
    orin::text::HorizontalWrapMode horizontal = orin::text::HorizontalWrapMode::Wrap;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool noBreakSpaces = false;  // the cell turns blanks into no-break spaces
};

struct LayoutCheckOptions {
    std::filesystem::path contentDir;
    std::filesystem::path resourcesDir;
    std::vector<std::string> languages;  // codes ("JPN", "tha"); empty: all fourteen
    std::filesystem::path sheetDir;      // empty: no contact sheets
};

struct LayoutCheckReport {
    std::vector<std::string> errors;  // sources or templates that do not load
    std::vector<LayoutFinding> findings;
    std::size_t layouts = 0;           // texts laid out (a text per box and language)
    std::size_t sheets = 0;            // contact-sheet pictures written
    bool ok() const { return errors.empty() && findings.empty(); }
};

LayoutCheckReport RunLayoutCheck(const LayoutCheckOptions& options);

}  // namespace vela::tool
