// Story lines and UI texts through the rich-text parser and the layouter,
// from arbitrary bytes: the first bytes pick the settings (font, size,
// width, wrap and overflow modes, alignment, rich text on or off, locale),
// the rest is the text, valid UTF-8 or not.
// Checks: nothing crashes; style runs cover the plain text in order; every
// line and glyph lies inside the text and the glyph list; plain mode keeps
// every character of well-formed text; sizes stay finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/text/rich_text_parser.h"
#include "engine/text/text_engine.h"
#include "engine/text/utf16.h"

namespace {

using namespace orin::text;

constexpr const char* kFonts[] = {"NotoSansKR-Medium", "Boku2-Bold", "NotoSansThai-Bold",
                                  "RobotoCondensed-Regular", "OpenSans-Regular", "NoSuchFont"};
constexpr const char* kLocales[] = {"", "ja", "th", "ko", "ja@lb=strict", "zz"};

struct Harness {
    orin::World world;
    Harness() {
        world.SetErrorSink([](std::string_view) {});
        TextEngine::Current().fonts().LoadManifest(VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json");
    }
};

void CheckRuns(const StyledText& styled) {
    std::uint32_t at = 0;
    for (const StyleRun& run : styled.runs) {
        if (run.start != at || run.end < run.start) std::abort();
        if (!(run.style.size > 0.0f) || run.style.size > RichTextParser::kMaxSize) std::abort();
        at = run.end;
    }
    if (!styled.runs.empty() && at != styled.text.size()) std::abort();
}

void CheckLayout(const TextLayout& layout) {
    const auto textSize = static_cast<std::uint32_t>(layout.text.size());
    std::uint32_t glyphsSeen = 0;
    for (const TextLine& line : layout.lines) {
        if (line.start > line.end || line.end > textSize) std::abort();
        if (line.firstGlyph != glyphsSeen) std::abort();
        glyphsSeen += line.glyphCount;
        if (!std::isfinite(line.x) || !std::isfinite(line.width) || !std::isfinite(line.top)) std::abort();
    }
    if (glyphsSeen != layout.glyphs.size()) std::abort();
    for (const LaidOutGlyph& g : layout.glyphs) {
        if (g.cluster > textSize) std::abort();
        if (!std::isfinite(g.position.x) || !std::isfinite(g.position.y) || !std::isfinite(g.advance)) std::abort();
    }
    if (layout.visibleLines > layout.lines.size()) std::abort();
    if (!std::isfinite(layout.size.x) || !std::isfinite(layout.size.y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < 4) return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t sizes = data[1];
    const std::uint8_t modes = data[2];
    const std::uint8_t where = data[3];
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    // The parser alone, both modes.
    RichTextParser parser;
    TextStyle base;
    base.size = 8.0f + static_cast<float>(sizes % 64);
    StyledText styled;
    const std::u16string source = Utf8ToUtf16(text);
    parser.Parse(source, true, base, styled);
    CheckRuns(styled);
    parser.Parse(source, false, base, styled);
    CheckRuns(styled);
    if (styled.text != source) std::abort();  // plain mode takes the text as it is

    TextSettings settings;
    settings.font = &TextEngine::Current().fonts().GetFont(kFonts[pick % std::size(kFonts)]);
    settings.fontSize = base.size;
    settings.fontStyle = static_cast<FontStyle>((pick / 8) % 4);
    settings.alignment = static_cast<TextAnchor>(where % 9);
    settings.horizontalOverflow = static_cast<HorizontalWrapMode>(modes & 1);
    settings.verticalOverflow = static_cast<VerticalWrapMode>((modes >> 1) & 1);
    settings.richText = ((modes >> 2) & 1) != 0;
    settings.lineSpacing = 0.5f + static_cast<float>((modes >> 3) & 3) * 0.5f;
    settings.extents = {static_cast<float>(where / 9) * 40.0f, static_cast<float>(sizes) * 8.0f};
    settings.locale = kLocales[(pick / 32) % std::size(kLocales)];

    TextLayout layout;
    TextEngine::Current().layouter().Build(text, settings, layout);
    CheckLayout(layout);
    const float width = TextEngine::Current().layouter().PreferredWidth(text, settings);
    const float height = TextEngine::Current().layouter().PreferredHeight(text, settings, settings.extents.x);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.0f || height < 0.0f) std::abort();
    return 0;
}
