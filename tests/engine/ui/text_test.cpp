// The Text component as bubbles and buttons use it: preferred sizes for the
// rect's width, every property change laying it out again, run-time font
// swaps, and the glyph quads it draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/text/font_face.h"
#include "engine/text/text_engine.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text.h"

namespace orin::ui {
namespace {

// Checks the text component from measuring to drawing. The fixture loads the font manifest, then
// makes one parentless label at size 40, and the tests change its properties and read back its
// layout, its font or the quads it draws. Layout depends on the text, the font settings and the
// rect's size, while colour is applied only when drawing. Errors sent to the world's sink are
// collected, so that a test can count the reports about a missing font.
class TextComponentTest : public ::testing::Test {
protected:
    TextComponentTest() {
        world.SetErrorSink([this](std::string_view m) { reports.emplace_back(m); });
        // The macro has to expand to a string literal, because it is joined to the path at compile
        // time. The manifest is loaded before the label asks for a font by name.
        text::TextEngine::Current().fonts().LoadManifest(VELA_SOURCE_DIR "/assets/resources/Fonts/fonts.json");
        rect = RectTransform::Create("label", nullptr);
        label = rect->gameObject()->AddComponent<Text>();
        label->SetFont("NotoSansKR-Medium");
        label->SetFontSize(40.0f);
    }

    // The height of one line at the label's starting size. Tests that use it as their unit must
    // leave the font size at 40.
    float LineHeight() { return label->font().LineHeight(40.0f); }

    World world;
    std::vector<std::string> reports;
    RectTransform* rect = nullptr;
    Text* label = nullptr;
};

TEST_F(TextComponentTest, ABubbleSizesItselfFromThePreferredSizes) {
    // The dialogue cell's steps: width to the maximum, then the smaller of the
    // preferred width and the maximum, then the preferred height for it.
    const float maxWidth = 600.0f;
    struct Row {
        const char* line;
        std::size_t lines;
        bool fullWidth;
    };
    // The long sentence is wider than 600 and wraps to a second line. The last two rows differ in
    // one character: a semicolon is ordinary text, and only the newline breaks the line.
    const Row rows[] = {
        {"안녕하세요", 1, false},
        {"오늘은 날씨가 정말 좋아서 친구들과 함께 공원에 산책을 나갔습니다.", 2, true},
        {"Yes;please", 1, false},
        {"Yes\nplease", 2, false},
    };
    for (const Row& row : rows) {
        label->SetText(row.line);
        rect->SetSizeDelta({maxWidth, 0.0f});
        const float width = std::min(LayoutUtility::GetPreferredWidth(rect), maxWidth);
        // The preferred height depends on where the lines wrap, so the final width must be in
        // place before the height is asked for.
        rect->SetSizeDelta({width, 0.0f});
        const float height = LayoutUtility::GetPreferredHeight(rect);
        // The exact comparison is sound because the minimum returns maxWidth itself whenever the
        // text wants more room.
        EXPECT_EQ(width == maxWidth, row.fullWidth) << row.line;
        EXPECT_FLOAT_EQ(height, LineHeight() * static_cast<float>(row.lines)) << row.line;
        rect->SetSizeDelta({width, height});
        auto layout = label->layout();
        EXPECT_EQ(layout->lines.size(), row.lines) << row.line;
        // The rect is now exactly as high as the preferred height, and that must be enough for the
        // last line not to be cut off.
        EXPECT_EQ(layout->visibleLines, row.lines) << row.line;
        for (const auto& line : layout->lines) EXPECT_LE(line.width, width) << row.line;
    }
}

TEST_F(TextComponentTest, EveryPropertyChangeLaysTheTextOutAgain) {
    label->SetText("두 줄이 되는 꽤 긴 문장입니다 정말로");
    rect->SetSizeDelta({400.0f, 400.0f});
    struct Row {
        const char* what;
        std::function<void(Text&, RectTransform&)> change;
        // Each row brings its own test of the result, since a new layout object alone would not
        // prove that the property had any effect.
        std::function<bool(const text::TextLayout& before, const text::TextLayout& after)> shows;
    };
    // For alignment, the first line must move right and down, and top grows downwards, so both
    // values rise. The font and style rows compare the face of the first glyph, and the wrapping
    // and width rows expect fewer lines.
    const Row rows[] = {
        {"text", [](Text& t, RectTransform&) { t.SetText("다른 글"); },
         [](auto& b, auto& a) { return a.text != b.text; }},
        {"font", [](Text& t, RectTransform&) { t.SetFont("Boku2-Bold"); },
         [](auto& b, auto& a) { return a.glyphs[0].face != b.glyphs[0].face; }},
        {"font size", [](Text& t, RectTransform&) { t.SetFontSize(20.0f); },
         [](auto& b, auto& a) { return a.lines[0].height < b.lines[0].height; }},
        {"font style", [](Text& t, RectTransform&) { t.SetFontStyle(text::FontStyle::Bold); },
         [](auto& b, auto& a) { return a.glyphs[0].face != b.glyphs[0].face; }},
        {"alignment", [](Text& t, RectTransform&) { t.SetAlignment(text::TextAnchor::MiddleRight); },
         [](auto& b, auto& a) { return a.lines[0].x > b.lines[0].x && a.lines[0].top > b.lines[0].top; }},
        {"rich text", [](Text& t, RectTransform&) {
             // This row also needs text with tags in it: with rich text switched off, they must
             // appear in the laid-out text as plain characters.
             t.SetText("<b>x</b>");
             t.SetSupportRichText(false);
         },
         [](auto&, auto& a) { return a.text == u"<b>x</b>"; }},
        {"wrapping", [](Text& t, RectTransform&) { t.SetHorizontalOverflow(text::HorizontalWrapMode::Overflow); },
         [](auto& b, auto& a) { return a.lines.size() < b.lines.size(); }},
        {"vertical overflow", [](Text& t, RectTransform& r) {
             // The rect is lowered to 60 so that two lines of size 40 no longer fit; otherwise
             // both would be visible whatever the overflow mode.
             r.SetSizeDelta({400.0f, 60.0f});
             t.SetVerticalOverflow(text::VerticalWrapMode::Overflow);
         },
         [](auto&, auto& a) { return a.visibleLines == a.lines.size(); }},
        {"line spacing", [](Text& t, RectTransform&) { t.SetLineSpacing(2.0f); },
         [](auto& b, auto& a) { return a.lines[1].top > b.lines[1].top; }},
        {"rect width", [](Text&, RectTransform& r) { r.SetSizeDelta({1000.0f, 400.0f}); },
         [](auto& b, auto& a) { return a.lines.size() < b.lines.size(); }},
    };
    for (const Row& row : rows) {
        // All rows share one label, so every property is put back first. Without this a change
        // would carry over, and a later row could pass or fail because of an earlier one.
        label->SetText("두 줄이 되는 꽤 긴 문장입니다 정말로");
        label->SetFont("NotoSansKR-Medium");
        label->SetFontSize(40.0f);
        label->SetFontStyle(text::FontStyle::Normal);
        label->SetAlignment(text::TextAnchor::UpperLeft);
        label->SetSupportRichText(true);
        label->SetHorizontalOverflow(text::HorizontalWrapMode::Wrap);
        label->SetVerticalOverflow(text::VerticalWrapMode::Truncate);
        label->SetLineSpacing(1.0f);
        rect->SetSizeDelta({400.0f, 400.0f});
        const auto before = label->layout();
        // The rows that count lines or read the second one rely on this starting point of two
        // lines.
        ASSERT_EQ(before->lines.size(), 2u);
        row.change(*label, *rect);
        const auto after = label->layout();
        // This compares the returned pointers, not the contents. The earlier layout is still held
        // in its own variable while the new one is made.
        EXPECT_NE(after, before) << row.what;
        EXPECT_TRUE(row.shows(*before, *after)) << row.what;
    }
    // Colour is applied when drawn: nothing to lay out.
    const auto before = label->layout();
    label->SetColor(Color{1, 0, 0, 1});
    // The same layout object must come back, so a colour change costs no new layout.
    EXPECT_EQ(label->layout(), before);
}

TEST_F(TextComponentTest, FontsSwapAtRunTimeAndAnUnknownNameFallsBackOnce) {
    label->SetText("こんにちは");
    rect->SetSizeDelta({800.0f, 100.0f});
    // The face is read from a glyph and not from the label, which shows which font really supplies
    // the character.
    EXPECT_EQ(label->layout()->glyphs[0].face->family, "Noto Sans CJK KR");
    label->SetFont("Boku2-Bold");
    EXPECT_EQ(label->font().name(), "Boku2-Bold");
    EXPECT_EQ(label->layout()->glyphs[0].face->family, "M PLUS 1");
    label->SetFont("Missing-Font");
    // The unknown name is set twice on purpose, so that the count below can show it is reported
    // once and not once per call.
    label->SetFont("Missing-Font");
    // Comparing addresses shows that the fallback is the library's own font object and not a copy
    // of it.
    EXPECT_EQ(&label->font(), &text::TextEngine::Current().fonts().GetFont("NotoSansKR-Medium"));
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("'Missing-Font'") != std::string::npos; }),
              1);
    // Without a font set, the manifest's default draws.
    Text* plain = RectTransform::Create("plain", nullptr)->gameObject()->AddComponent<Text>();
    EXPECT_EQ(plain->font().name(), "NotoSansKR-Medium");
}

TEST_F(TextComponentTest, DrawsOneQuadPerVisibleInkedGlyphInTheElementsOrTheTagsColour) {
    label->SetText("A <color=#00FF00>B</color>\nC");
    label->SetColor(Color{1, 0, 0, 0.5f});
    label->SetTint(Color{0.5f, 0.5f, 0.5f, 1});
    // Room for one and a half lines: the first fits whole and the second does not.
    rect->SetSizeDelta({600.0f, LineHeight() * 1.5f});  // the second line is cut
    // Moving the label off the origin makes the bounds check below depend on the quads being
    // placed in world space.
    rect->SetAnchoredPosition({100.0f, 200.0f});
    DrawList list;
    label->Draw(list);
    ASSERT_EQ(list.size(), 2u);  // "A" and "B": the blank has no ink, "C" is not shown

    const DrawQuad& a = list.quads()[0];
    const DrawQuad& b = list.quads()[1];
    // Colour times tint, channel by channel: red 1 x 0.5 = 0.5, and alpha 0.5 x 1 = 0.5.
    EXPECT_EQ(a.color, (Color{0.5f, 0, 0, 0.5f}));
    // The tag replaces the element's red with green, but the tint still halves it and the
    // element's alpha of 0.5 still applies.
    EXPECT_EQ(b.color, (Color{0, 0.5f, 0, 0.5f}));
    ASSERT_NE(a.texture, nullptr);
    EXPECT_EQ(a.source, label);
    EXPECT_GT(a.texture->width(), 0);
    // Inside the rect, on the first line, left to right.
    const Rect bounds = rect->worldBounds();
    for (const DrawQuad& q : list.quads()) {
        for (Vec2 corner : q.corners) {
            EXPECT_GE(corner.x, bounds.xMin());
            EXPECT_LE(corner.x, bounds.xMax());
            // Tighter than the rect's own bottom: the rect is 1.5 lines high, and the quads must
            // stay within the top line.
            EXPECT_GE(corner.y, bounds.yMax() - LineHeight());
            EXPECT_LE(corner.y, bounds.yMax());
        }
        EXPECT_GE(q.uv.x, 0.0f);
        EXPECT_LE(q.uv.x + q.uv.width, 1.0f);
    }
    EXPECT_LT(a.corners[0].x, b.corners[0].x);
    // The texture holds the glyph's coverage as alpha.
    const auto pixels = a.texture->Pixels();
    // Texture coordinates are fractions, so multiplying by the texture's size gives back the
    // glyph's block in pixels.
    const int x0 = static_cast<int>(a.uv.x * static_cast<float>(a.texture->width()));
    const int y0 = static_cast<int>(a.uv.y * static_cast<float>(a.texture->height()));
    const int w = static_cast<int>(a.uv.width * static_cast<float>(a.texture->width()));
    const int h = static_cast<int>(a.uv.height * static_cast<float>(a.texture->height()));
    int ink = 0;
    for (int y = y0; y < y0 + h; ++y) {
        // Pixels are stored row by row at four bytes each, and the offset of 3 picks the alpha
        // byte. A sum above zero means that the glyph left some coverage in its block.
        for (int x = x0; x < x0 + w; ++x) ink += pixels[static_cast<std::size_t>((y * a.texture->width() + x) * 4 + 3)];
    }
    EXPECT_GT(ink, 0);

    // Drawing again rasterises nothing new.
    const auto rasterized = text::TextEngine::Current().atlas().rasterized();
    DrawList again;
    label->Draw(again);
    EXPECT_EQ(text::TextEngine::Current().atlas().rasterized(), rasterized);
    EXPECT_EQ(again.size(), 2u);

    label->SetColor(Color{1, 0, 0, 0});
    DrawList hidden;
    label->Draw(hidden);
    // A fully transparent label adds no quads at all, rather than quads with an alpha of zero.
    EXPECT_EQ(hidden.size(), 0u);
}

}  // namespace
}  // namespace orin::ui
