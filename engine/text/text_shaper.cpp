/*
 * Cuts a paragraph into runs that HarfBuzz can shape in one call each and appends the resulting
 * glyphs, scaled to canvas units. Shape walks the characters, finds style, bidi level, script and
 * face for each, and closes the open run when one of them changes; ShapeRun then shapes that run.
 * Positions in runs and clusters count from the start of the whole text, while bidi levels and
 * HarfBuzz offsets count from the start of the paragraph. The buffer, the bidi object and the
 * script table are reused between calls, so calls on one shaper must not overlap.
 */
#include "engine/text/text_shaper.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <string>

#include "engine/text/font_face.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_libraries.h"

namespace orin::text {
namespace {

// Spares most left-to-right text the ICU bidi pass. The scan sees code units, so the values 0xD802
// to 0xD83B are lead surrogates: U+10900 is stored as D802 DD00 and is caught by its first unit.
bool MayNeedBidi(std::u16string_view text) {
    for (char16_t c : text) {
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067 || c == 0xD802 || c == 0xD803 ||
            c == 0xD83A || c == 0xD83B) {
            return true;
        }
    }
    return false;
}

// ASCII is answered without a call to ICU. Digits, spaces and punctuation come out as common,
// which never starts a new run by script.
int ScriptOf(char32_t cp) {
    if (cp < 0x80) {
        const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return letter ? USCRIPT_LATIN : USCRIPT_COMMON;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = Icu().uscript_getScript(static_cast<UChar32>(cp), &status);
    return U_SUCCESS(status) ? static_cast<int>(script) : static_cast<int>(USCRIPT_COMMON);
}

bool IsNeutralScript(int script) {
    return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN;
}

// Characters that belong to the cluster of the character before them.
bool JoinsPrevious(char32_t cp) {
    if (cp < 0x300) return false;
    // The zero-width joiner and non-joiner are format characters, not marks, so the category test
    // below would miss them.
    if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) {
        return true;
    }
    const auto type = Icu().u_charType(static_cast<UChar32>(cp));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

FontStyle FontStyleOf(const TextStyle& style) {
    if (style.bold && style.italic) return FontStyle::BoldAndItalic;
    if (style.bold) return FontStyle::Bold;
    if (style.italic) return FontStyle::Italic;
    return FontStyle::Normal;
}

}  // namespace

// The buffer is made at the first run shaped, so a shaper that never shapes
// (a start that draws no text) never loads HarfBuzz.
TextShaper::TextShaper() = default;

// The pointers are tested first because calling HarfBuzz() or Icu() would itself open the library.
TextShaper::~TextShaper() {
    if (m_buffer) HarfBuzz().hb_buffer_destroy(m_buffer);
    if (m_bidi) Icu().ubidi_close(m_bidi);
}

hb_language_t TextShaper::LanguageOf(std::string_view locale) {
    // Without an "@" the search gives npos and substr keeps the whole locale.
    const std::size_t end = locale.find_first_of("@");
    const std::string tag(locale.substr(0, end));
    if (tag.empty()) return HB_LANGUAGE_INVALID;
    return HarfBuzz().hb_language_from_string(tag.c_str(), static_cast<int>(tag.size()));
}

hb_script_t TextShaper::HbScript(int icuScript) {
    if (icuScript < 0 || icuScript >= static_cast<int>(m_scripts.size())) return HB_SCRIPT_COMMON;
    hb_script_t& cached = m_scripts[static_cast<std::size_t>(icuScript)];
    // HB_SCRIPT_INVALID is zero, so the value-initialised table starts as "not looked up yet".
    if (cached == HB_SCRIPT_INVALID) {
        const char* name = Icu().uscript_getShortName(static_cast<UScriptCode>(icuScript));
        cached = name ? HarfBuzz().hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
        // A failed lookup is stored as common; left invalid, it would be repeated on every call.
        if (cached == HB_SCRIPT_INVALID) cached = HB_SCRIPT_COMMON;
    }
    return cached;
}

void TextShaper::Shape(std::u16string_view text, std::uint32_t start, std::uint32_t end,
                       const std::vector<StyleRun>& styles, const Font& font, hb_language_t language,
                       std::vector<ShapedRun>& runs, std::vector<ShapedGlyph>& glyphs) {
    if (start >= end || styles.empty()) return;
    const std::u16string_view paragraph = text.substr(start, end - start);

    // Null levels mean level 0 for every character, which is also the fallback when ICU fails.
    // With UBIDI_DEFAULT_LTR the first strong character sets the paragraph's direction.
    const UBiDiLevel* levels = nullptr;
    if (MayNeedBidi(paragraph)) {
        UErrorCode status = U_ZERO_ERROR;
        if (!m_bidi) m_bidi = Icu().ubidi_open();
        Icu().ubidi_setPara(m_bidi, paragraph.data(), static_cast<std::int32_t>(paragraph.size()), UBIDI_DEFAULT_LTR,
                      nullptr, &status);
        if (U_SUCCESS(status)) levels = Icu().ubidi_getLevels(m_bidi, &status);
        if (U_FAILURE(status)) levels = nullptr;
    }

    // Skips the styles that end at or before this paragraph; the bound keeps the index on the last
    // style at the latest.
    std::size_t si = 0;
    while (si + 1 < styles.size() && styles[si].end <= start) ++si;

    ShapedRun run;
    int runScript = USCRIPT_COMMON;
    int runFace = -1;  // index in the chain of the run's style
    std::size_t runStyle = si;
    // The pointer is kept while Faces is called for other styles, so the vectors it returns must
    // stay in place.
    const std::vector<FaceChoice>* chain = &font.Faces(FontStyleOf(styles[si].style));

    // Closes the open run just before `at` and shapes it. It reads runStyle, runFace and chain, so
    // it has to be called before the loop overwrites them with the values of the next character.
    auto flush = [&](std::uint32_t at) {
        if (at <= run.start) return;
        run.end = at;
        run.style = styles[runStyle].style;
        run.face = (runFace >= 0 && static_cast<std::size_t>(runFace) < chain->size())
                       ? (*chain)[static_cast<std::size_t>(runFace)]
                       : FaceChoice{};
        ShapeRun(paragraph, start, run, runScript, language, glyphs);
        runs.push_back(run);
    };

    run.start = start;
    run.level = levels ? levels[0] : 0;
    std::int32_t i = 0;
    const auto length = static_cast<std::int32_t>(paragraph.size());
    while (i < length) {
        // Taken before U16_NEXT, which moves i past the character by one or two units.
        const auto at = static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(i);
        UChar32 c = 0;
        U16_NEXT(paragraph.data(), i, length, c);
        const auto cp = static_cast<char32_t>(c);

        // Positions only grow, so the search can go on from the run's style instead of the first
        // one.
        std::size_t style = runStyle;
        while (style + 1 < styles.size() && styles[style].end <= at) ++style;
        const std::uint8_t level = levels ? levels[at - start] : 0;
        const int script = ScriptOf(cp);
        const std::vector<FaceChoice>* styleChain =
            style == runStyle ? chain : &font.Faces(FontStyleOf(styles[style].style));

        int face = -1;
        // A face index has a meaning only within its own chain, so a character may inherit runFace
        // only when its style uses the same chain.
        const bool sameChain = styleChain == chain && runFace >= 0;
        // A mark stays with the run's face even if that face lacks it, as a new run would part it
        // from its base. A neutral character stays only if the face has it. When the first face
        // lacks kana and the second has it, the space in "か か" stays with the second, giving one
        // run instead of three.
        if (sameChain && (JoinsPrevious(cp) ||
                          (IsNeutralScript(script) && (*chain)[static_cast<std::size_t>(runFace)].face->HasGlyph(cp)))) {
            face = runFace;
        } else {
            for (std::size_t k = 0; k < styleChain->size(); ++k) {
                if ((*styleChain)[k].face->HasGlyph(cp)) {
                    face = static_cast<int>(k);
                    break;
                }
            }
            // Nothing has it: the run's face draws its missing-glyph box.
            if (face < 0) face = sameChain ? runFace : (styleChain->empty() ? -1 : 0);
        }

        // Neutral characters never cause a change: in "abc, где" the comma and the space stay in
        // the Latin run and the Cyrillic run starts at "г".
        const bool scriptChange = !IsNeutralScript(script) && !IsNeutralScript(runScript) && script != runScript;
        // For the first character of the paragraph nothing is open yet, so its values are only
        // taken over below.
        if (at > run.start &&
            (style != runStyle || level != run.level || face != runFace || scriptChange)) {
            flush(at);
            run = ShapedRun{};
            run.start = at;
            runScript = USCRIPT_COMMON;
        }
        run.level = level;
        runFace = face;
        runStyle = style;
        chain = styleChain;
        // A run that opened with neutral characters takes the first real script it meets, so
        // "(где" is shaped as Cyrillic from the bracket on.
        if (!IsNeutralScript(script) && IsNeutralScript(runScript)) runScript = script;
    }
    flush(end);
}

void TextShaper::ShapeRun(std::u16string_view paragraph, std::uint32_t base, ShapedRun& run, int icuScript,
                          hb_language_t language, std::vector<ShapedGlyph>& glyphs) {
    run.firstGlyph = static_cast<std::uint32_t>(glyphs.size());
    run.glyphCount = 0;
    FontFace* face = run.face.face;
    // Without a face the run is still recorded by the caller, with its text range but no glyphs.
    if (!face) return;

    if (!m_buffer) m_buffer = HarfBuzz().hb_buffer_create();
    HarfBuzz().hb_buffer_clear_contents(m_buffer);
    // HarfBuzz gets the whole paragraph with only the run marked for shaping, so letters at the
    // run's edge can still take their form from neighbours outside it. For a paragraph at 10 and a
    // run from 14 to 18, offset and length are both 4; clusters then come back from 4 upwards, and
    // adding base makes them 14 upwards.
    HarfBuzz().hb_buffer_add_utf16(m_buffer, reinterpret_cast<const std::uint16_t*>(paragraph.data()),
                        static_cast<int>(paragraph.size()), run.start - base, static_cast<int>(run.end - run.start));
    HarfBuzz().hb_buffer_set_direction(m_buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    HarfBuzz().hb_buffer_set_script(m_buffer, HbScript(icuScript));
    HarfBuzz().hb_buffer_set_language(m_buffer, language);
    // Keeps cluster values in order and gives a base and its marks one common cluster.
    HarfBuzz().hb_buffer_set_cluster_level(m_buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    HarfBuzz().hb_shape(face->hbFont(), m_buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = HarfBuzz().hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* pos = HarfBuzz().hb_buffer_get_glyph_positions(m_buffer, &count);
    // Turns font units into canvas units: at size 40 with 1000 units per em, an advance of 600
    // becomes 24, and synthetic bold adds 40 / 24, about 1.67.
    const float scale = run.style.size / face->unitsPerEm();
    // Synthetic emboldening widens each glyph by a 24th of the size.
    const float extra = (run.face.synthesis & kSynthBold) ? run.style.size / 24.0f : 0.0f;
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph out;
        out.glyph = info[g].codepoint;
        out.cluster = base + info[g].cluster;
        out.advance = static_cast<float>(pos[g].x_advance) * scale + extra;
        out.xOffset = static_cast<float>(pos[g].x_offset) * scale;
        out.yOffset = static_cast<float>(pos[g].y_offset) * scale;
        glyphs.push_back(out);
    }
    run.glyphCount = count;
}

}  // namespace orin::text
