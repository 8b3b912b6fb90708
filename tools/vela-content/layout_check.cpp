/*
 * Lays the game's texts out in the boxes the UI templates give them and reports what would not
 * show properly: glyphs the fonts lack, lines that overflow, tags left as text, breaks where the
 * language forbids them, and placeholders that differ from the source. RunLayoutCheck first
 * gathers the boxes, then pairs story lines with them by node type, UI texts by text code, and
 * credits with the boxes they roll in. Checker lays out each pair and adds findings to the shared
 * report, dropping repeats, and draws on the sheets when a directory for them was given. The
 * pairing tables hold pointers into the content and the boxes, so both must stay in place until
 * the last check; the sheets are written after it.
 */
#include "tools/vela-content/layout_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/text/font_library.h"
#include "engine/text/line_breaker.h"
#include "engine/text/text_layouter.h"
#include "engine/text/utf16.h"
#include "game/content/data_base_manager.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/languages.h"
#include "game/localisation/string_table.h"
#include "game/ui/accessibility.h"
#include "tools/vela-content/content_set.h"
#include "tools/vela-content/layout_check_screens.h"
#include "tools/vela-content/layout_check_templates.h"
#include "tools/vela-content/layout_sheet.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using orin::text::TextLayout;

// Serves both as the default set when no language is asked for and as the list LanguageByCode
// searches, so a language left out here is neither checked by default nor accepted by its code.
constexpr Languages kAllLanguages[] = {Languages::KOR, Languages::ENG, Languages::JPN, Languages::CNT, Languages::PRT,
                                       Languages::GER, Languages::FRE, Languages::RUS, Languages::ESP, Languages::IDN,
                                       Languages::THA, Languages::VNM, Languages::TUR, Languages::CNS};

// The breaking rules a language's lines are held to.
std::string_view BreakLocale(Languages language) {
    // The names tell apart traditional and simplified Chinese, "zh_Hant" and "zh". A language
    // without a case gets the empty string, and CheckBreaks hands it on as it is.
    switch (language) {
        case Languages::KOR: return "ko";
        case Languages::ENG: return "en";
        case Languages::JPN: return "ja";
        case Languages::CNT: return "zh_Hant";
        case Languages::CNS: return "zh";
        case Languages::THA: return "th";
        case Languages::ESP: return "es";
        case Languages::RUS: return "ru";
        case Languages::GER: return "de";
        case Languages::FRE: return "fr";
        case Languages::TUR: return "tr";
        case Languages::PRT: return "pt";
        case Languages::IDN: return "id";
        case Languages::VNM: return "vi";
        default: return "";
    }
}

// Languages written without blanks between words: a line break of the data
// joins its two sides directly.
bool WritesWithoutBlanks(Languages language) {
    // Korean is not in the list, as it puts blanks between words; CheckBreaks joins its lines with
    // a space, as it does for English.
    return language == Languages::JPN || language == Languages::CNT || language == Languages::CNS ||
           language == Languages::THA;
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Format(float v) {
    char buffer[32];
    // %g drops trailing zeros, so a width of 320 reads "320" and one of 320.5 reads "320.5" in a
    // finding.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string CodePoint(char32_t c) {
    char buffer[16];
    // Pads to at least four hex digits and lets longer values run on: U+00E9, but U+1F600.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

std::string Utf8(std::u16string_view text) { return orin::text::Utf16ToUtf8(text); }

std::string EncodeUtf8(char32_t c) {
    // Each range puts the high bits in the lead byte and six bits in each byte after it. U+20AC
    // takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// ------------------------------------------------------------------- texts

// A story line as a chat cell shows it: line breaks of the data dropped,
// ";" as the line break, blanks as no-break spaces in cells that ask.
std::string ChatText(std::string_view line, bool noBreakSpaces) {
    // Going byte by byte works for UTF-8, since the ASCII characters looked for never occur inside
    // a longer sequence. With noBreakSpaces, "A;B C" followed by a line feed becomes "A", a new
    // line, then "B" and "C" joined by U+00A0.
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\r' || c == '\n') continue;
        if (c == ';') {
            out.push_back('\n');
        } else if (c == ' ' && noBreakSpaces) {
            out += "\xC2\xA0";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// "{0}", "{1}" ... in a text, with their counts.
std::map<std::string, int> Placeholders(std::string_view text) {
    // Keyed by the whole token, braces included, so "{0} of {1}, {0}" gives "{0}" twice and "{1}"
    // once. The order in the text is not kept, which lets a translation move its placeholders
    // about.
    std::map<std::string, int> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        std::size_t j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        // At least one digit and a closing brace are required: "{}", "{name}" and an unclosed "{0"
        // are plain text and are not counted.
        if (j > i + 1 && j < text.size() && text[j] == '}') {
            ++found[std::string(text.substr(i, j - i + 1))];
            i = j;
        }
    }
    return found;
}

// The screen fills its placeholders with a value; lay them out with digits.
std::string Filled(std::string_view text) {
    // Takes the same tokens as Placeholders and puts "100" for each, so "{0}/{1} left" is measured
    // as "100/100 left". Other braces stay as written and take up their own width.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            if (j > i + 1 && j < text.size() && text[j] == '}') {
                out += "100";
                i = j;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool IsTagName(std::u16string_view rest) {
    std::string name;
    for (char16_t c : rest) {
        // Stops once six characters are held, one more than the longest name known here.
        // "<colorful>" is thus cut to "colorf" and does not pass for "color".
        if (c == '>' || c == '=' || name.size() > 5) break;
        // A character outside ASCII becomes "?", so it can never be narrowed to a byte that
        // completes a tag name.
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c < 128 ? c : '?'))));
    }
    return name == "b" || name == "i" || name == "color" || name == "size";
}

// Holds the fonts, the layouter and the line breaker for one run, so they are set up once and used
// for every text. It keeps a reference to the report and a plain pointer to the sheets, and the
// caller must keep both alive longer than the checker.
class Checker {
public:
    Checker(const LayoutCheckOptions& options, LayoutCheckReport& report, LayoutSheets* sheets)
        : m_report(report), m_sheets(sheets) {
        const fs::path manifest = options.resourcesDir / "Fonts" / "fonts.json";
        if (!fs::exists(manifest)) {
            report.errors.push_back(manifest.string() + ": the fonts manifest is missing");
        } else {
            m_fonts.LoadManifest(manifest.string());
        }
    }

    // Lays `text` out in `box` in the language's font and reports what
    // does not show.
    // `dataBreaks`: the text's own line breaks are the translator's and are
    // judged too; a screen's line around the text has breaks of its own.
    void Check(const std::string& table, int id, Languages language, std::string_view text, const TextBox& box,
               bool dataBreaks = true) {
        // An untranslated column or the empty piece after a trailing "/" ends here, without a
        // finding and without counting as a layout.
        if (text.empty()) return;
        const orin::text::Font& font = m_fonts.GetFont(m_fontManager.GetFontName(language));
        orin::text::TextSettings settings;
        settings.font = &font;
        settings.fontSize = box.fontSize;
        settings.fontStyle = box.fontStyle;
        settings.alignment = box.alignment;
        settings.horizontalOverflow = box.horizontal;
        // A box height of 0 means the box grows with its text: lines are not cut off then, and the
        // test for dropped lines below is skipped.
        settings.verticalOverflow =
            box.height > 0.0f ? orin::text::VerticalWrapMode::Truncate : orin::text::VerticalWrapMode::Overflow;
        settings.lineSpacing = box.lineSpacing;
        settings.richText = box.richText;
        settings.extents = {box.width, box.height};
        const std::string filled = Filled(text);
        std::shared_ptr<const TextLayout> layout = m_layouter.Layout(filled, settings);
        ++m_report.layouts;
        const std::string lang(LanguageCode(language));
        bool overflow = false;
        // Ends each message with the box's name. That also keeps findings apart in Add when one
        // text fails the same way in two boxes.
        auto add = [&](std::string message) {
            Add(LayoutFinding{table, id, lang, std::move(message) + " (" + box.name + ")"});
        };

        // Glyphs no face of the chain has.
        std::set<char32_t> missing;
        for (const orin::text::LaidOutGlyph& g : layout->glyphs) {
            // Glyph 0 is the font's mark for a character it does not have. The cluster is the
            // glyph's place in the laid out text, and one beyond the end has no character to name.
            if (g.glyph != 0 || g.cluster >= layout->text.size()) continue;
            char32_t c = layout->text[g.cluster];
            if (c >= 0xD800 && c < 0xDC00 && g.cluster + 1 < layout->text.size()) {
                // Joins a UTF-16 surrogate pair into one character: D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600. Without it the finding would name half a
                // character.
                c = 0x10000 + ((c - 0xD800) << 10) + (layout->text[g.cluster + 1] - 0xDC00);
            }
            // Control characters such as the line feed are left out, as they are not meant to have
            // a glyph. The set names each character once, in code order, however often it occurs.
            if (c >= 0x20) missing.insert(c);
        }
        if (!missing.empty()) {
            std::string list;
            for (char32_t c : missing) {
                if (!list.empty()) list += ", ";
                list += CodePoint(c) + " '" + EncodeUtf8(c) + "'";
            }
            add("no glyph for " + list + " in '" + font.name() + "' or its fallbacks");
        }

        // Lines the box drops, lines wider than it.
        if (box.height > 0.0f && layout->visibleLines < layout->lines.size()) {
            overflow = true;
            add("overflows its box: " + std::to_string(layout->visibleLines) + " of " +
                std::to_string(layout->lines.size()) + " lines fit " + Format(box.width) + " x " + Format(box.height));
        }
        float widest = 0.0f;
        for (const orin::text::TextLine& line : layout->lines) widest = std::max(widest, line.width);
        // Half a unit of slack keeps rounding in the glyph widths from being reported. In a box
        // 300 wide, a line of 300.4 passes and one of 300.6 is reported as "301 of 300". A width
        // of 0 sets no limit.
        if (box.width > 0.0f && widest > box.width + 0.5f) {
            overflow = true;
            add("wider than its box: " + Format(std::round(widest)) + " of " + Format(box.width));
        }

        // Tags the parser left as text.
        if (box.richText) {
            const std::u16string& plain = layout->text;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                // Works on the text after layout, where tags that were understood are gone, so a
                // "<" followed by a known tag name is one the parser did not take.
                if (plain[i] != u'<') continue;
                std::size_t from = i + 1;
                if (from < plain.size() && plain[from] == u'/') ++from;
                if (!IsTagName(std::u16string_view(plain).substr(from))) continue;
                const std::size_t close = plain.find(u'>', i);
                // The quote runs to the closing ">" or, when there is none, over at most 16 UTF-16
                // units, so an unclosed tag does not pull the whole text into the message.
                const std::size_t end = close == std::u16string::npos ? std::min(plain.size(), i + 16) : close + 1;
                add("rich-text tag does not parse: " + Utf8(std::u16string_view(plain).substr(i, end - i)));
                // One finding per text is enough, since a single broken tag often leaves its
                // partner as text too.
                break;
            }
        }

        // A wrapped line that starts inside a word: the box is too narrow
        // for the word, whether it is fixed or grows.
        if (CheckBreaks(*layout, language, dataBreaks, add)) overflow = true;
        if (m_sheets) {
            // "Chat1KOR:10000100  ChatCell_NormalDialog_Left:Bubble/Text"
            const std::size_t slash = box.name.rfind('/', box.name.find(':'));
            m_sheets->Add(lang, box, table + ":" + std::to_string(id) + "  " + box.name.substr(slash + 1), filled,
                          font.name(), box.height > 0.0f ? box.height : layout->size.y, overflow);
        }
    }

    // Placeholders of every column against the Korean source (the English
    // when the Korean is empty).
    void CheckPlaceholders(const std::string& table, const TextColumns& row, const std::vector<Languages>& languages) {
        // The source is chosen row by row, so a text without Korean is still held to its English.
        std::string_view source = row.kor.empty() ? row.eng : row.kor;
        if (source.empty()) return;
        const std::map<std::string, int> want = Placeholders(source);
        for (Languages language : languages) {
            const std::string_view text = StringTable::Column(row, language);
            // Equal data pointers mean this column is the source itself, which needs no
            // comparison. An empty column counts as not translated and is passed over.
            if (text.empty() || text.data() == source.data()) continue;
            const std::map<std::string, int> have = Placeholders(text);
            if (have == want) continue;
            const std::string lang(LanguageCode(language));
            // Both directions are needed. With "{0}" twice in the source, and "{0}" once and "{2}"
            // once in the translation, this loop reports "{0}" and the next one reports "{2}".
            // Counts are compared too, so a placeholder that is repeated too rarely or too often
            // is found.
            for (const auto& [p, n] : want) {
                auto it = have.find(p);
                if (it == have.end() || it->second < n) {
                    Add({table, row.num, lang, "placeholder " + p + " of the source is missing"});
                }
            }
            for (const auto& [p, n] : have) {
                auto it = want.find(p);
                if (it == want.end() || it->second < n) {
                    Add({table, row.num, lang, "placeholder " + p + " is not in the source"});
                }
            }
        }
    }

private:
    // Reports each line that starts where the language may not break;
    // answers whether one of them was a wrapped line, not a break of the
    // data.
    template <class AddFn>
    bool CheckBreaks(const TextLayout& layout, Languages language, bool dataBreaks, AddFn& add) {
        // Set for wrapped lines alone, because such a break shows that the box is too narrow. A
        // bad break of the data is reported but does not mark the text as overflowing on the
        // sheet.
        bool forced = false;
        const std::u16string& text = layout.text;
        const std::string_view rules = BreakLocale(language);
        // Starts at the second line, as the first has no break before it.
        for (std::size_t i = 1; i < layout.lines.size(); ++i) {
            const std::uint32_t at = layout.lines[i].start;
            if (at == 0 || at > text.size()) continue;
            // The paragraph around the break and the break's offset in it.
            std::u16string paragraph;
            std::uint32_t offset = 0;
            if (text[at - 1] == u'\n') {
                if (!dataBreaks) continue;
                // A break of the data: the two sides joined as the language
                // joins words.
                std::size_t before = text.rfind(u'\n', at >= 2 ? at - 2 : 0);
                before = (before == std::u16string::npos || at < 2) ? 0 : before + 1;
                if (at < 2 || text[at - 2] == u'\n') continue;  // an empty line
                std::size_t after = text.find(u'\n', at);
                if (after == std::u16string::npos) after = text.size();
                // Nothing follows the break, either at the end of the text or before another line
                // feed, so there are no two sides to join.
                if (after == at) continue;
                paragraph = text.substr(before, at - 1 - before);
                // In English "AB" and "CD" are judged as "AB CD" with the break at offset 3, after
                // the blank; in Japanese as "ABCD" with the break at 2. Without the blank, two
                // whole English words would look like one that was cut.
                if (!WritesWithoutBlanks(language)) paragraph.push_back(u' ');
                offset = static_cast<std::uint32_t>(paragraph.size());
                paragraph += text.substr(at, after - at);
            } else {
                // A wrapped line is judged within its own paragraph, so the offset counts from
                // there. In "A", line feed, "hello world", a line starting at 8 has its paragraph
                // at 2 and its offset at 6, the "w".
                std::size_t before = text.rfind(u'\n', at - 1);
                before = before == std::u16string::npos ? 0 : before + 1;
                std::size_t after = text.find(u'\n', at);
                if (after == std::u16string::npos) after = text.size();
                paragraph = text.substr(before, after - before);
                offset = static_cast<std::uint32_t>(at - before);
            }
            m_breaks.clear();
            m_breaker.Breaks(paragraph, orin::text::LineBreaker::LocaleFor(paragraph, rules), m_breaks);
            // The binary search relies on the breaker giving its offsets in rising order, counted
            // in UTF-16 units like the offset here.
            if (std::binary_search(m_breaks.begin(), m_breaks.end(), offset)) continue;
            if (text[at - 1] != u'\n') forced = true;
            // Quotes up to six units on each side with "|" at the break: a cut at offset 8 of
            // "internationalisation" reads "ternat|ionali". Near the start of the paragraph the
            // left part is just shorter.
            const std::size_t from = offset >= 6 ? offset - 6 : 0;
            add("line " + std::to_string(i + 1) + " starts where the line may not break: \"" +
                Utf8(std::u16string_view(paragraph).substr(from, offset - from)) + "|" +
                Utf8(std::u16string_view(paragraph).substr(offset, 6)) + "\"");
        }
        return forced;
    }

    // The printed form is the finding's identity. Repeats do occur, as when two options of one
    // choice lack the same glyph, and only the first is kept. The key is built before the finding
    // is moved into the report.
    void Add(LayoutFinding finding) {
        std::string key = finding.ToString();
        if (m_seen.insert(std::move(key)).second) m_report.findings.push_back(std::move(finding));
    }

    LayoutCheckReport& m_report;
    LayoutSheets* m_sheets;
    orin::text::FontLibrary m_fonts;
    orin::text::TextLayouter m_layouter{4096};
    orin::text::LineBreaker m_breaker;
    FontManager m_fontManager;
    // Filled anew for each line break; kept as a member so its memory is reused between calls.
    std::vector<std::uint32_t> m_breaks;
    std::set<std::string> m_seen;
};

// Accepts codes in any letter case, so "kor" finds KOR. An unknown code gives no value, which the
// caller turns into an error.
std::optional<Languages> LanguageByCode(const std::string& code) {
    const std::string upper = Upper(code);
    for (Languages l : kAllLanguages) {
        if (LanguageCode(l) == upper) return l;
    }
    return std::nullopt;
}

}  // namespace

// Also the key by which Checker::Add recognises repeats, so a field left out here would merge
// findings that differ only in it.
std::string LayoutFinding::ToString() const { return table + ":" + std::to_string(id) + ":" + lang + ": " + message; }

// Reads the languages, then the content and templates, builds the boxes, and checks story lines,
// UI texts and credits in that order. Only a bad language code ends the run early; other errors
// are collected in the report while the remaining checks go on.
LayoutCheckReport RunLayoutCheck(const LayoutCheckOptions& options) {
    LayoutCheckReport report;
    std::vector<Languages> languages;
    for (const std::string& code : options.languages) {
        if (std::optional<Languages> l = LanguageByCode(code)) {
            // A language named twice is kept once, in the place it was first given, so it is not
            // laid out twice.
            if (std::find(languages.begin(), languages.end(), *l) == languages.end()) languages.push_back(*l);
        } else {
            report.errors.push_back("--lang " + code + ": not a language of the game (KOR, ENG, JPN, ...)");
        }
    }
    // Waits until all codes are read, so every wrong one is reported at once, and returns before
    // any content is loaded.
    if (!report.errors.empty()) return report;
    if (languages.empty()) languages.assign(std::begin(kAllLanguages), std::end(kAllLanguages));

    ContentSet content = ContentSet::Load(options.contentDir, report.errors);
    LayoutTemplates templates(options.resourcesDir / "Prefabs");
    std::vector<std::string>& errors = report.errors;

    std::unique_ptr<LayoutSheets> sheets;
    // Without a sheet directory the pointer stays null; the checker then skips drawing and nothing
    // is written at the end.
    if (!options.sheetDir.empty()) sheets = std::make_unique<LayoutSheets>();
    Checker checker(options, report, sheets.get());

    // The places, from the templates.
    const std::string cells = "ChatCellPrefabs/";
    // A box that cannot be had from its template comes back empty, and the checks that would use
    // it are skipped, so one bad template does not stop the others.
    auto dialog = [&](const char* name, const char* screen) {
        return templates.GrowingBox(cells + name, "NormalDialogCell", "maxWidth", "text", screen, errors);
    };
    // By a node's position: centre, left, right.
    const std::optional<TextBox> dialogs[3] = {dialog("ChatCell_NormalDialog_Center", "chat"),
                                               dialog("ChatCell_NormalDialog_Left", "chat"),
                                               dialog("ChatCell_NormalDialog_Right", "chat")};
    const std::optional<TextBox> monologs[3] = {dialog("ChatCell_MonologDialog_Center", "monolog"),
                                                dialog("ChatCell_MonologDialog_Left", "monolog"),
                                                dialog("ChatCell_MonologDialog_Right", "monolog")};
    const std::optional<TextBox> system1 = dialog("ChatCell_SystemMessage_1", "system");
    const std::optional<TextBox> system2 = dialog("ChatCell_SystemMessage_2", "system");
    const std::optional<TextBox> monologOverlay =
        templates.GrowingBox(cells + "MonologPopover", "MonologPopoverUIComponent", "", "text", "monolog", errors);
    const std::optional<TextBox> focusOverlay = templates.GrowingBox(
        cells + "FocusedChatPopover", "FocusedChatPopoverUIComponent", "textMaxWidth", "text", "focus", errors);
    auto select = [&](const char* name) {
        // All the options of a choice are measured in the first option's label box. The cell's own
        // maximum width replaces the label's when it is given, and otherwise the label's width
        // stays.
        std::optional<TextBox> box = templates.Box(cells + name, "Option0/Text", "choice", errors);
        if (!box) return box;
        if (const json* root = templates.Get(cells + name, errors)) {
            if (const json* f = ComponentFields(*root, "SelectCell")) {
                box->width = f->value("maxTextWidth", box->width);
                box->noBreakSpaces = f->value("m_nbsp", false);
            }
        }
        box->height = 0.0f;  // the button takes the height of its label
        return box;
    };
    const std::optional<TextBox> select2 = select("ChatCell_Select_2");
    const std::optional<TextBox> select3 = select("ChatCell_Select_3");
    const std::optional<TextBox> select4 = select("ChatCell_Select_4");
    const std::optional<TextBox> namePlate = templates.Box(cells + "ChatCell_Thumbnail_Left", "NamePlate/Name", "name", errors);
    const std::optional<TextBox> titleHint = templates.Box("Main/LoadingUI", "MessageBox/LoadingDescText", "title", errors);
    const std::optional<TextBox> titleTap = templates.Box("Main/LoadingUI", "MessageBox/ContinueText", "title", errors);
    const std::optional<TextBox> deathTitle = templates.Box("Outcomes/DeathUI", "Title", "outcome", errors);
    // The order matters: panelsOfEnd stores indices into this array, 0 for the end panel, 1 for
    // death and 2 for the interlude.
    const std::optional<TextBox> outcomeLines[3] = {templates.Box("Outcomes/EndUI", "Subtitle", "outcome", errors),
                                                    templates.Box("Outcomes/DeathUI", "Subtitle", "outcome", errors),
                                                    templates.Box("Outcomes/Dream2UI", "Content", "outcome", errors)};
    const std::optional<TextBox> popup =
        templates.GrowingBox("Popup/PopupMessage_OneButton", "PopupMessage", "mainTextMaxWidth", "mainText", "popup", errors);

    // Panel titles the templates name by code.
    std::multimap<int, TextBox> panelTitles;
    const fs::path gameUi = options.resourcesDir / "Prefabs" / "GameUI";
    if (fs::is_directory(gameUi)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(gameUi)) {
            if (e.path().extension() == ".json") files.push_back(e.path());
        }
        // A directory is listed in no fixed order; sorting keeps findings and sheets in the same
        // order from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string path = "GameUI/" + file.stem().string();
            const json* root = templates.Get(path, errors);
            const json* f = root ? ComponentFields(*root, "GamePanelComponent") : nullptr;
            if (!f || !f->contains("titleCode") || !f->contains("titleText")) continue;
            if (std::optional<TextBox> box = templates.Box(path, f->value("titleText", ""), "panel", errors)) {
                panelTitles.emplace(f->value("titleCode", 0), std::move(*box));
            }
        }
    }

    // Each story box again with its text at the largest size the player can
    // pick: the box grows, but a line that cannot wrap must still fit.
    std::map<const TextBox*, TextBox> largest;
    auto atLargest = [&](const TextBox& box) -> const TextBox& {
        auto [it, fresh] = largest.try_emplace(&box, box);
        if (fresh) {
            // The scaled size is rounded to a whole number: a scale of 1.25 would take 30 to 37.5,
            // and so to 38. The box's width is left as it is.
            it->second.fontSize =
                std::round(box.fontSize * Accessibility::TextScale(Accessibility::LARGEST_TEXT_SIZE));
            it->second.name += " at the largest text size";
        }
        return it->second;
    };

    // Story lines in the cells of their nodes.
    std::unordered_map<int, const ChatData*> nodes;
    // When two nodes share a number, emplace keeps the first. The pointers lead into
    // content.nodes, which must not change while they are in use.
    for (const Sourced<ChatData>& n : content.nodes) nodes.emplace(n.record.num, &n.record);
    std::set<int> speakerNames;
    for (const Sourced<ChatLanguage>& row : content.lines) {
        // Comes before the node is looked up, so a line that no node uses still has its
        // placeholders compared.
        checker.CheckPlaceholders(row.table, row.record, languages);
        const auto it = nodes.find(row.record.num);
        if (it == nodes.end()) continue;
        const ChatData& node = *it->second;
        if (node.nameCode != 0) speakerNames.insert(node.nameCode);
        // A position outside 0 to 2 falls back to the centre cell, which also keeps the index
        // within the arrays.
        const int side = node.position >= 0 && node.position <= 2 ? node.position : 0;
        std::vector<const TextBox*> boxes;
        const std::optional<TextBox>* choice = nullptr;
        switch (static_cast<NodeType>(node.type)) {
            case NodeType::NormalDialog: boxes.push_back(dialogs[side] ? &*dialogs[side] : nullptr); break;
            case NodeType::NormalDialog_Focused: boxes.push_back(focusOverlay ? &*focusOverlay : nullptr); break;
            case NodeType::Monolog:
                // A monologue is checked in two places, its cell in the chat and the overlay, as
                // it has a box in each.
                boxes.push_back(monologs[side] ? &*monologs[side] : nullptr);
                boxes.push_back(monologOverlay ? &*monologOverlay : nullptr);
                break;
            case NodeType::SystemMessage: boxes.push_back(system1 ? &*system1 : nullptr); break;
            case NodeType::SystemMessage2: boxes.push_back(system2 ? &*system2 : nullptr); break;
            case NodeType::Select: choice = &select2; break;
            case NodeType::Select3: choice = &select3; break;
            case NodeType::Select4: choice = &select4; break;
            // Other node types leave the boxes empty and choice null, so their lines are not laid
            // out.
            default: break;
        }
        for (Languages language : languages) {
            const std::string_view line = StringTable::Column(row.record, language);
            for (const TextBox* box : boxes) {
                if (!box) continue;
                const std::string text = ChatText(line, box->noBreakSpaces);
                checker.Check(row.table, row.record.num, language, text, *box);
                checker.Check(row.table, row.record.num, language, text, atLargest(*box));
            }
            if (choice && *choice) {
                // One button per option, split at "/".
                const std::string text = ChatText(line, (*choice)->noBreakSpaces);
                // "Yes/No" gives "Yes" from 0 and "No" from 4; the loop ends after the piece that
                // has no slash behind it. The options are views into text, which must outlive
                // these checks.
                std::size_t from = 0;
                while (true) {
                    const std::size_t slash = text.find('/', from);
                    const std::string_view option =
                        std::string_view(text).substr(from, slash == std::string::npos ? std::string::npos : slash - from);
                    checker.Check(row.table, row.record.num, language, option, **choice);
                    checker.Check(row.table, row.record.num, language, option, atLargest(**choice));
                    if (slash == std::string::npos) break;
                    from = slash + 1;
                }
            }
        }
    }

    // UI texts where the screens show them; the rest in a popup's message.
    struct Placed {
        // Borrowed, like the format: they point into the optional boxes above, panelTitles or
        // screens, which all live until the function returns.
        const TextBox* box;
        const std::string* format;  // null: the text alone
        int other;
    };
    // One code may have several places, and its text is checked in each of them.
    std::multimap<int, Placed> places;
    auto place = [&](int code, const std::optional<TextBox>& box) {
        if (box) places.emplace(code, Placed{&*box, nullptr, 0});
    };
    place(Define::TURN_ON_MUSIC, titleHint);
    place(Define::TAP_TO_CONTINUE, titleTap);
    for (const auto& [code, box] : panelTitles) places.emplace(code, Placed{&box, nullptr, 0});
    for (int code : speakerNames) place(code, namePlate);
    // Each outcome on the panel the story shows it on (an outcome no node
    // shows on the end panel): endings and dreams on the end panel, deaths
    // with their title on the death panel, interludes on their own panel.
    std::map<int, std::set<int>> panelsOfEnd;  // outcome id -> indices into outcomeLines
    for (const Sourced<ChatData>& n : content.nodes) {
        const ChatData& d = n.record;
        // Each node has four command slots. Only the parameter of a Show command is looked at; for
        // other commands -1 is put in its place.
        const std::pair<int, std::string_view> slots[] = {
            {d.command1 == static_cast<int>(Command::Show) ? d.param1 : -1, d.value1},
            {d.command2 == static_cast<int>(Command::Show) ? d.param2 : -1, d.value2},
            {d.command3 == static_cast<int>(Command::Show) ? d.param3 : -1, d.value3},
            {d.command4 == static_cast<int>(Command::Show) ? d.param4 : -1, d.value4}};
        for (const auto& [param, value] : slots) {
            int panel = -1;
            switch (static_cast<Parameter>(param)) {
                case Parameter::End:
                case Parameter::Dream: panel = 0; break;
                case Parameter::Death: panel = 1; break;
                case Parameter::Dream2: panel = 2; break;
                default: break;
            }
            if (panel < 0) continue;
            int id = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
            // The whole value must be a number: "12" is taken, while "12a" and an empty value are
            // passed over rather than read as some other outcome.
            if (ec == std::errc() && ptr == value.data() + value.size()) panelsOfEnd[id].insert(panel);
        }
    }
    for (const Sourced<End>& end : content.ends) {
        // A copy, so the end panel put in as the fallback does not change the map. An outcome
        // shown on several panels has its subtitle checked on each.
        std::set<int> panels = panelsOfEnd[end.record.num];
        if (panels.empty()) panels.insert(0);
        for (int panel : panels) {
            // The outcome's own number serves as the text code of its title here, while the
            // subtitle has a code of its own.
            if (panel == 1) place(end.record.num, deathTitle);
            place(end.record.subtitleCode, outcomeLines[panel]);
        }
    }
    // The collections, notices, message-box buttons, route map and credits.
    const std::vector<UiPlace> screens = ScreenPlaces(templates, content, options.resourcesDir, errors);
    for (const UiPlace& p : screens) {
        places.emplace(p.code, Placed{&p.box, p.format.empty() ? nullptr : &p.format, p.other});
    }
    // Built before the loop because a composed place may need a text that comes later in the
    // table. The first row with a code wins.
    std::unordered_map<int, const Language*> textsByCode;
    for (const Sourced<Language>& row : content.texts) textsByCode.emplace(row.record.num, &row.record);
    for (const Sourced<Language>& row : content.texts) {
        checker.CheckPlaceholders(row.table, row.record, languages);
        const auto [first, last] = places.equal_range(row.record.num);
        for (Languages language : languages) {
            const std::string_view text = StringTable::Column(row.record, language);
            // No screen is known for this code, so the text is tried in the message of a
            // one-button popup, if that box was found.
            if (first == last) {
                if (popup) checker.Check(row.table, row.record.num, language, text, *popup);
                continue;
            }
            for (auto it = first; it != last; ++it) {
                const Placed& at = it->second;
                if (!at.format) {
                    checker.Check(row.table, row.record.num, language, text, *at.box);
                    continue;
                }
                // Checked before composing, otherwise the format's own characters would be laid
                // out around an empty text.
                if (text.empty()) continue;
                const auto other = textsByCode.find(at.other);
                // When the second text has no row, an empty one goes into the format and the place
                // is still checked.
                const std::string_view otherText =
                    other == textsByCode.end() ? std::string_view() : StringTable::Column(*other->second, language);
                // False because the format can bring line breaks of its own, which should not be
                // held against the translation. Lines that wrap are still judged.
                checker.Check(row.table, row.record.num, language, ComposePlace(*at.format, text, otherText), *at.box,
                              false);
            }
        }
    }

    // The credits, a line at a time in each box they roll in: not
    // translated, but drawn in each language's font.
    const std::vector<TextBox> creditBoxes = CreditBoxes(templates, errors);
    for (const Sourced<Credit>& credit : content.credits) {
        // The line is put together by the game's own function, so what is measured is what the
        // credits build.
        const std::string line = DataBaseManager::CreditLine(credit.record);
        for (Languages language : languages) {
            for (const TextBox& box : creditBoxes) checker.Check(credit.table, credit.record.num, language, line, box);
        }
    }

    // Comes last, as each check adds its drawing to the sheets. Problems in writing them go to the
    // same error list as those from loading.
    if (sheets) report.sheets = sheets->Write(options.sheetDir, options.resourcesDir / "Fonts" / "fonts.json", errors);
    return report;
}

}  // namespace vela::tool
