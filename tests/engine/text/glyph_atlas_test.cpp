// Glyph bitmaps for the renderer: rasterised once, packed without overlap,
// pages growing when full, blanks and impossible glyphs handled quietly.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/text/font_face.h"
#include "text_fixture.h"

namespace orin::text {
namespace {

using testing::TextTest;
using GlyphAtlasTest = TextTest;

// Adds up the coverage values inside the glyph's rectangle. Rows are page.width values apart, so
// the page passed must be the one g.page names.
int Ink(const AtlasPage& page, const AtlasGlyph& g) {
    int sum = 0;
    for (int y = g.y; y < g.y + g.height; ++y) {
        for (int x = g.x; x < g.x + g.width; ++x) sum += page.pixels[static_cast<std::size_t>(y * page.width + x)];
    }
    return sum;
}

TEST_F(GlyphAtlasTest, EachGlyphIsRasterisedOnceAndPackedWithoutOverlap) {
    GlyphAtlas atlas(256);
    auto layout = Layout("안녕하세요 hello สวัสดี こんにちは <b>bold</b> <i>it</i>",
                         Settings("NotoSansKR-Medium", 2000.0f));
    // Size is left out of this key because the whole text is laid out at one size and drawn at one
    // scale. Spaces count here too, since a blank is also asked for once.
    std::set<std::tuple<const FontFace*, std::uint32_t, std::uint8_t>> distinct;
    for (const LaidOutGlyph& g : layout->glyphs) distinct.insert({g.face, g.glyph, g.synthesis});

    std::vector<AtlasGlyph> placed;
    // The second and third passes must be answered from what the first stored, or rasterized()
    // would exceed the number of distinct glyphs.
    for (int pass = 0; pass < 3; ++pass) {
        for (const LaidOutGlyph& g : layout->glyphs) {
            const AtlasGlyph& a = atlas.Get(g, 1.5f);
            // Blanks carry page -1, which cast to std::size_t would be a huge index in the loop
            // below.
            if (pass == 0 && a.page >= 0) placed.push_back(a);
        }
    }
    EXPECT_EQ(atlas.rasterized(), distinct.size());
    EXPECT_EQ(atlas.glyphCount(), distinct.size());

    for (std::size_t i = 0; i < placed.size(); ++i) {
        const AtlasGlyph& a = placed[i];
        const AtlasPage& page = atlas.page(static_cast<std::size_t>(a.page));
        EXPECT_GT(Ink(page, a), 0);
        EXPECT_LE(a.x + a.width, page.width);
        EXPECT_LE(a.y + a.height, page.height);
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasGlyph& b = placed[j];
            if (a.page != b.page || (a.x == b.x && a.y == b.y)) continue;  // the same glyph twice
            // Touching edges count as apart: a glyph at x 0 with width 10 and another at x 10
            // pass, because 10 <= 10.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST_F(GlyphAtlasTest, SizesAndSynthesisAreSeparateGlyphsAndBlanksHaveNoBitmap) {
    GlyphAtlas atlas;
    const FontFace& face = *font("OpenSans-Regular").primary();
    auto layout = Layout("H ", Settings("OpenSans-Regular", 500.0f));
    ASSERT_EQ(layout->glyphs.size(), 2u);
    const std::uint32_t h = layout->glyphs[0].glyph;

    const AtlasGlyph small = atlas.Get(face, h, 20.0f, 0);
    const AtlasGlyph large = atlas.Get(face, h, 80.0f, 0);
    const AtlasGlyph bold = atlas.Get(face, h, 80.0f, kSynthBold);
    const AtlasGlyph slanted = atlas.Get(face, h, 80.0f, kSynthItalic);
    EXPECT_EQ(atlas.rasterized(), 4u);
    // 80 is four times 20, but bitmap heights are whole pixels, so rounding in the small glyph is
    // multiplied by four; hence the slack of 4.
    EXPECT_NEAR(static_cast<float>(large.height), 4.0f * static_cast<float>(small.height), 4.0f);
    EXPECT_GT(bold.width, large.width);
    EXPECT_GT(slanted.width, large.width);
    EXPECT_GT(large.top, 0);

    const AtlasGlyph space = atlas.Get(layout->glyphs[1]);
    EXPECT_EQ(space.page, -1);
    atlas.Get(layout->glyphs[1]);
    EXPECT_EQ(atlas.rasterized(), 5u);  // a blank is asked once too
}

TEST_F(GlyphAtlasTest, FullPagesOpenNewOnesAndEveryChangeBumpsTheVersion) {
    GlyphAtlas atlas(64);
    const FontFace& face = *font("NotoSansKR-Medium").primary();
    auto layout = Layout("가나다라마바사아자차카타파하", Settings("NotoSansKR-Medium", 2000.0f));
    std::uint32_t versions = 0;
    for (const LaidOutGlyph& g : layout->glyphs) {
        // The layout only supplies glyph ids. The size comes from this call, so the layout's own
        // 40 units play no part.
        const AtlasGlyph& a = atlas.Get(face, g.glyph, 30.0f, 0);
        EXPECT_GE(a.page, 0);
    }
    EXPECT_GT(atlas.pageCount(), 1u);
    for (std::size_t p = 0; p < atlas.pageCount(); ++p) versions += atlas.page(p).version;
    // The 14 syllables all differ, so each adds one to its page's version and the sum over the
    // pages is 14. A repeated syllable in the text would break this equality.
    EXPECT_EQ(versions, layout->glyphs.size());

    // Too large for a page: reported once, nothing drawn, the game goes on.
    const AtlasGlyph& huge = atlas.Get(face, layout->glyphs[0].glyph, 300.0f, 0);
    EXPECT_EQ(huge.page, -1);
    // A different oversized glyph, so the single report below shows that the message is given once
    // per atlas, not once per glyph.
    atlas.Get(face, layout->glyphs[1].glyph, 300.0f, 0);
    EXPECT_EQ(ReportsContaining("does not fit an atlas page"), 1u);

    atlas.Clear();
    EXPECT_EQ(atlas.pageCount(), 0u);
    EXPECT_GE(atlas.Get(face, layout->glyphs[0].glyph, 30.0f, 0).page, 0);
}

}  // namespace
}  // namespace orin::text
