// Layout as the chat bubbles rely on it: where lines break in each of the
// game's languages, what rich text, no-break spaces and line breaks do to
// lines, the nine alignments, spacing, truncation, preferred sizes and the
// layout cache.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/text/font_face.h"
#include "engine/text/utf16.h"
#include "text_fixture.h"

namespace orin::text {
namespace {

using testing::TextTest;
using TextLayouterTest = TextTest;

constexpr float kWidth = 400.0f;

struct LanguageRow {
    const char* language;
    const char* font;  // the language's font
    const char* line;
    std::vector<std::string> expected;  // lines at 400 units, size 40
};

// One sample line per language, wrapped at 400 units. Korean breaks at
// spaces, never between the syllables of a word; Thai breaks between words (it has no spaces); Japanese
// and Chinese between characters, but never before small kana, the long
// vowel mark or closing punctuation; "¿" and the French " ?" stay with
// their words.
const std::vector<LanguageRow>& LanguageRows() {
    static const std::vector<LanguageRow> rows = {
        {"KOR", "NotoSansKR-Medium", "오늘은 날씨가 정말 좋아서 친구들과 함께 공원에 산책을 나갔습니다.",
         {"오늘은 날씨가 정말", "좋아서 친구들과 함께", "공원에 산책을", "나갔습니다."}},
        {"ENG", "NotoSansKR-Medium", "The quick brown fox jumps over the lazy dog near the riverbank.",
         {"The quick brown fox", "jumps over the lazy", "dog near the", "riverbank."}},
        {"JPN", "Boku2-Bold", "今日はちょっと散歩に行きましょう。コーヒーを飲みたいです。",
         {"今日はちょっと散歩に", "行きましょう。コー", "ヒーを飲みたいです。"}},
        {"CNT", "NotoSansKR-Medium", "今天天氣很好，我們一起去公園散步吧。", {"今天天氣很好，我們一", "起去公園散步吧。"}},
        {"PRT", "NotoSansKR-Medium", "Você já reparou que o céu está diferente hoje à noite?",
         {"Você já reparou que", "o céu está diferente", "hoje à noite?"}},
        {"GER", "NotoSansKR-Medium", "Über den Wolken muss die Freiheit wohl grenzenlos sein.",
         {"Über den Wolken", "muss die Freiheit", "wohl grenzenlos", "sein."}},
        {"FRE", "NotoSansKR-Medium", "Où est passé le garçon qui était assis près de la fenêtre ?",
         {"Où est passé le", "garçon qui était assis", "près de la fenêtre ?"}},
        {"RUS", "NotoSansKR-Medium", "Съешь же ещё этих мягких французских булок, да выпей чаю.",
         {"Съешь же ещё этих", "мягких", "французских булок,", "да выпей чаю."}},
        {"ESP", "NotoSansKR-Medium", "¿Dónde está la biblioteca más cercana a la estación?",
         {"¿Dónde está la", "biblioteca más", "cercana a la", "estación?"}},
        {"IDN", "NotoSansKR-Medium", "Saya ingin pergi ke pasar untuk membeli sayuran segar.",
         {"Saya ingin pergi ke", "pasar untuk membeli", "sayuran segar."}},
        {"THA", "NotoSansThai-Bold", "วันนี้อากาศดีมากเราไปเดินเล่นที่สวนสาธารณะกันเถอะ",
         {"วันนี้อากาศดีมากเราไป", "เดินเล่นที่สวนสาธารณะ", "กันเถอะ"}},
        {"VNM", "RobotoCondensed-Regular", "Tiếng Việt có nhiều dấu thanh điệu như sắc, huyền, hỏi, ngã, nặng.",
         {"Tiếng Việt có nhiều dấu", "thanh điệu như sắc,", "huyền, hỏi, ngã, nặng."}},
        {"TUR", "OpenSans-Regular", "Güzel bir gün, İstanbul'da çay içip boğazı seyrettik.",
         {"Güzel bir gün,", "İstanbul'da çay içip", "boğazı seyrettik."}},
        {"CNS", "NotoSansKR-Medium", "今天天气很好，我们一起去公园散步吧。", {"今天天气很好，我们一", "起去公园散步吧。"}},
    };
    return rows;
}

TEST_F(TextLayouterTest, EachLanguageWrapsWhereAReaderExpectsAndNoLineExceedsTheWidth) {
    for (const LanguageRow& row : LanguageRows()) {
        const TextSettings s = Settings(row.font, kWidth);
        auto layout = Layout(row.line, s);
        EXPECT_EQ(Lines(*layout), row.expected) << row.language;
        for (const TextLine& line : layout->lines) {
            EXPECT_LE(line.width, kWidth) << row.language;
            EXPECT_GT(line.width, 0.0f) << row.language;
            // Glyphs stay inside the line's advance (within rounding).
            for (std::uint32_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
                EXPECT_LE(layout->glyphs[g].position.x, line.x + line.width + 20.0f) << row.language;
            }
        }
        // Every character is drawn by a face that has it.
        for (const LaidOutGlyph& g : layout->glyphs) EXPECT_NE(g.glyph, 0u) << row.language;
        EXPECT_TRUE(reports.empty()) << row.language << ": " << reports.front();
    }
}

TEST_F(TextLayouterTest, AtItsPreferredWidthEveryLanguageSampleStaysOnOneLine) {
    // A bubble sizes its text to min(preferred width, max width) and then
    // asks the height for that width: the text must not wrap at its own width.
    for (const LanguageRow& row : LanguageRows()) {
        const TextSettings s = Settings(row.font, kWidth);
        auto& layouter = engine().layouter();
        const float width = layouter.PreferredWidth(row.line, s);
        EXPECT_GT(width, kWidth) << row.language;
        EXPECT_FLOAT_EQ(layouter.PreferredHeight(row.line, s, width), font(row.font).LineHeight(40.0f))
            << row.language;
        const float wrapped = layouter.PreferredHeight(row.line, s, kWidth);
        const float lh = font(row.font).LineHeight(40.0f);
        EXPECT_FLOAT_EQ(wrapped, lh * static_cast<float>(row.expected.size())) << row.language;
    }
}

TEST_F(TextLayouterTest, JapaneseSmallKanaAndTheLongVowelMarkNeverStartALine) {
    // Ten kana fill 400 units of the 40-unit Japanese font; an eleventh fits
    // at 440. The character after it must not start the next line, so the
    // eleventh moves down with it.
    const std::u16string small = u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー";
    for (const char* locale : {"", "ja"}) {
        TextSettings s = Settings("Boku2-Bold", 440.0f);
        s.locale = locale;
        for (char16_t c : small) {
            const std::string tail = Utf16ToUtf8(std::u16string(u"か") + c);
            auto layout = Layout("あいうえおさしすせそ" + tail, s);
            EXPECT_EQ(Lines(*layout), (std::vector<std::string>{"あいうえおさしすせそ", tail}))
                << "locale '" << locale << "' " << tail;
        }
        // A plain kana is free to start a line.
        auto layout = Layout("あいうえおさしすせそかき", s);
        EXPECT_EQ(Lines(*layout), (std::vector<std::string>{"あいうえおさしすせそか", "き"}));
    }
}

TEST_F(TextLayouterTest, KoreanBreaksAtSpacesUnlessAWordIsLongerThanTheLine) {
    auto& layouter = engine().layouter();
    for (const char* locale : {"", "ko"}) {
        TextSettings probe = Settings("NotoSansKR-Medium", 0.0f);
        probe.locale = locale;
        // Room for "그런데" and two syllables more: the word after it moves
        // down whole instead of leaving "아" behind.
        TextSettings s = probe;
        s.extents.x = layouter.PreferredWidth("그런데 아무", probe) + 1.0f;
        EXPECT_EQ(Lines(*Layout("그런데 아무것도 몰랐어.", s)),
                  (std::vector<std::string>{"그런데", "아무것도", "몰랐어."}))
            << "locale '" << locale << "'";
        // Punctuation and brackets stay with their word; the break comes at
        // the space.
        s.extents.x = layouter.PreferredWidth("\"정말?\" 그래", probe) + 1.0f;
        EXPECT_EQ(Lines(*Layout("\"정말?\" 그래(진짜)", s)), (std::vector<std::string>{"\"정말?\"", "그래(진짜)"}))
            << "locale '" << locale << "'";
        // A word longer than the line is still broken, between syllables.
        s.extents.x = layouter.PreferredWidth("가나다", probe) + 1.0f;
        auto layout = Layout("가나다라마바사아자차", s);
        ASSERT_GE(layout->lines.size(), 3u);
        std::string joined;
        for (std::size_t i = 0; i < layout->lines.size(); ++i) {
            EXPECT_LE(layout->lines[i].width, s.extents.x);
            joined += layout->LineText(i);
        }
        EXPECT_EQ(joined, "가나다라마바사아자차");
    }
    // Latin words in a Korean line keep their own breaks.
    TextSettings s = Settings("NotoSansKR-Medium", 0.0f);
    s.extents.x = layouter.PreferredWidth("오늘 hello", s) + 1.0f;
    EXPECT_EQ(Lines(*Layout("오늘 hello world", s)), (std::vector<std::string>{"오늘 hello", "world"}));
}

TEST_F(TextLayouterTest, ThaiMarksAndVietnameseDiacriticsStack) {
    // The tone mark above the upper vowel sits higher than on a bare consonant.
    auto glyphOf = [](const TextLayout& layout, std::uint32_t cluster, std::size_t nth) {
        std::size_t seen = 0;
        for (const LaidOutGlyph& g : layout.glyphs) {
            if (g.cluster == cluster && seen++ == nth) return g;
        }
        return LaidOutGlyph{};
    };
    const TextSettings thai = Settings("NotoSansThai-Bold", 1000.0f);
    auto stacked = Layout("ที่", thai);  // tho thahan, sara ii, mai ek
    auto bare = Layout("ท่", thai);      // tho thahan, mai ek
    ASSERT_EQ(stacked->glyphs.size(), 3u);
    ASSERT_EQ(bare->glyphs.size(), 2u);
    const LaidOutGlyph high = glyphOf(*stacked, 0, 2);
    const LaidOutGlyph low = glyphOf(*bare, 0, 1);
    EXPECT_LT(high.position.y, low.position.y);  // y grows downwards
    EXPECT_EQ(high.advance, 0.0f);
    // One cluster: a narrow rect never splits it.
    auto narrow = Layout("ที่ที่", Settings("NotoSansThai-Bold", 0.0f));
    EXPECT_EQ(Lines(*narrow), (std::vector<std::string>{"ที่", "ที่"}));

    // Decomposed Vietnamese composes to the same glyphs as precomposed text.
    const TextSettings vn = Settings("RobotoCondensed-Regular", 1000.0f);
    auto composed = Layout("Việt Nam", vn);
    auto decomposed = Layout("Vie\xCC\xA3\xCC\x82t Nam", vn);  // e + dot below + circumflex
    ASSERT_EQ(composed->glyphs.size(), decomposed->glyphs.size());
    for (std::size_t i = 0; i < composed->glyphs.size(); ++i) {
        EXPECT_EQ(composed->glyphs[i].glyph, decomposed->glyphs[i].glyph);
    }
    EXPECT_FLOAT_EQ(composed->size.x, decomposed->size.x);
}

TEST_F(TextLayouterTest, RunsFallBackFaceByFaceWithinOneLine) {
    auto layout = Layout("Hello 안녕 สวัสดี ğ", Settings("RobotoCondensed-Regular", 2000.0f));
    const std::u16string& t = layout->text;
    for (const LaidOutGlyph& g : layout->glyphs) {
        EXPECT_NE(g.glyph, 0u) << "cluster " << g.cluster;
        const char16_t c = t[g.cluster];
        std::string expected = "Roboto Condensed";
        if (c >= 0xAC00 && c <= 0xD7A3) expected = "Noto Sans CJK KR";
        if (c >= 0x0E00 && c <= 0x0E7F) expected = "Noto Sans Thai";
        if (c != u' ') {
            EXPECT_EQ(g.face->family, expected) << "cluster " << g.cluster;
        }
    }
}

TEST_F(TextLayouterTest, RightToLeftRunsAreShapedAndPlacedRightToLeft) {
    auto layout = Layout("ab \u05D0\u05D1\u05D2 cd", Settings("NotoSansKR-Medium", 2000.0f));
    std::vector<std::uint32_t> clusters;
    for (const LaidOutGlyph& g : layout->glyphs) clusters.push_back(g.cluster);
    // Visual order: "ab " left to right, the Hebrew word reversed, " cd".
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{0, 1, 2, 5, 4, 3, 6, 7, 8}));
    for (std::size_t i = 1; i < layout->glyphs.size(); ++i) {
        EXPECT_GE(layout->glyphs[i].position.x, layout->glyphs[i - 1].position.x);
    }
}

TEST_F(TextLayouterTest, ASizeTagRaisesItsLinesHeightOnly) {
    const Font& f = font("NotoSansKR-Medium");
    auto layout = Layout("small\nand <size=80>BIG</size> words\nsmall", Settings("NotoSansKR-Medium", 1000.0f));
    ASSERT_EQ(layout->lines.size(), 3u);
    EXPECT_FLOAT_EQ(layout->lines[0].height, f.LineHeight(40.0f));
    EXPECT_FLOAT_EQ(layout->lines[1].height, f.LineHeight(80.0f));
    EXPECT_FLOAT_EQ(layout->lines[2].height, f.LineHeight(40.0f));
    EXPECT_FLOAT_EQ(layout->lines[1].baseline - layout->lines[1].top, f.Ascent(80.0f));
    EXPECT_FLOAT_EQ(layout->size.y, f.LineHeight(40.0f) * 2 + f.LineHeight(80.0f));
    for (const LaidOutGlyph& g : layout->glyphs) {
        const bool big = g.cluster >= 10 && g.cluster < 13;  // "BIG"
        EXPECT_EQ(g.size, big ? 80.0f : 40.0f) << g.cluster;
    }
}

TEST_F(TextLayouterTest, ColoursAndStylesApplyToTheirGlyphRangesAndBadTagsPrintLiterally) {
    TextSettings s = Settings("OpenSans-Regular", 2000.0f);
    s.color = Color::Black();
    auto layout = Layout("ab<color=red>cd</color><color=#00FF0080>e</color>f", s);
    EXPECT_EQ(Utf16ToUtf8(layout->text), "abcdef");
    const Color red{1, 0, 0, 1};
    const Color green = Color::FromRGBA8(0, 255, 0, 128);
    const Color expected[] = {Color::Black(), Color::Black(), red, red, green, Color::Black()};
    ASSERT_EQ(layout->glyphs.size(), 6u);
    for (const LaidOutGlyph& g : layout->glyphs) {
        EXPECT_EQ(g.color, expected[g.cluster]) << g.cluster;
        EXPECT_EQ(g.colorTag, g.cluster >= 2 && g.cluster <= 4) << g.cluster;
    }

    auto bold = Layout("a<b>b</b><i>c</i>", s);
    ASSERT_EQ(bold->glyphs.size(), 3u);
    EXPECT_TRUE(bold->glyphs[1].face->path().ends_with("OpenSans-Bold.ttf"));
    EXPECT_TRUE(bold->glyphs[2].face->path().ends_with("OpenSans-Italic.ttf"));
    EXPECT_TRUE(bold->glyphs[0].face->path().ends_with("OpenSans-Regular.ttf"));

    for (const char* literal : {"<b>unclosed", "<blink>x</blink>", "<color=#12>x</color>", "x</i>"}) {
        auto l = Layout(literal, s);
        EXPECT_EQ(Utf16ToUtf8(l->text), literal);
        EXPECT_EQ(l->glyphs.size(), std::string(literal).size()) << literal;
    }
    s.richText = false;
    EXPECT_EQ(Utf16ToUtf8(Layout("<b>x</b>", s)->text), "<b>x</b>");
}

TEST_F(TextLayouterTest, NoBreakSpacesKeepWordsTogetherAndLineBreaksAlwaysBreak) {
    const TextSettings s = Settings("NotoSansKR-Medium", 0.0f);
    auto& layouter = engine().layouter();
    const float oneTwo = layouter.PreferredWidth("one two", s);
    TextSettings w = Settings("NotoSansKR-Medium", oneTwo + 1.0f);
    EXPECT_EQ(Lines(*Layout("one two go", w)), (std::vector<std::string>{"one two", "go"}));
    EXPECT_EQ(Lines(*Layout("one two\u00A0go", w)), (std::vector<std::string>{"one", "two\u00A0go"}));
    // Only no-break spaces: a word too long for the rect breaks between letters, never at them.
    for (const TextLine& line : Layout("ab\u00A0cd\u00A0ef\u00A0gh\u00A0ij", Settings("NotoSansKR-Medium", 90.0f))->lines) {
        EXPECT_LE(line.width, 90.0f);
    }

    struct Row {
        const char* text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\u2028b", {"a", "b"}},
        {"a\n", {"a", ""}},
        {"\n\n", {"", "", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"<b>a\nb</b>", {"a", "b"}},
    };
    for (HorizontalWrapMode mode : {HorizontalWrapMode::Wrap, HorizontalWrapMode::Overflow}) {
        TextSettings wide = Settings("NotoSansKR-Medium", 1000.0f);
        wide.horizontalOverflow = mode;
        for (const Row& row : rows) EXPECT_EQ(Lines(*Layout(row.text, wide)), row.lines) << row.text;
    }
    const Font& f = font("NotoSansKR-Medium");
    EXPECT_FLOAT_EQ(layouter.PreferredHeight("a\n", s, 1000.0f), 2 * f.LineHeight(40.0f));
    EXPECT_FLOAT_EQ(layouter.PreferredWidth("short\nmuch longer", s), layouter.PreferredWidth("much longer", s));
}

TEST_F(TextLayouterTest, AWordWiderThanTheRectBreaksBetweenLetters) {
    const std::string word = "Supercalifragilisticexpialidocious";
    auto layout = Layout(word + " ok", Settings("OpenSans-Regular", 200.0f));
    std::string joined;
    for (std::size_t i = 0; i < layout->lines.size(); ++i) {
        EXPECT_LE(layout->lines[i].width, 200.0f);
        EXPECT_GT(layout->lines[i].width, 0.0f);
        joined += layout->LineText(i) + "|";
    }
    // The pieces of the word, in order; "ok" joins the last piece if it fits.
    EXPECT_GE(layout->lines.size(), 3u);
    std::string letters;
    for (char c : joined) {
        if (c != '|' && c != ' ') letters += c;
    }
    EXPECT_EQ(letters, word + "ok") << joined;
    EXPECT_EQ(joined.find(' '), joined.rfind(' ')) << joined;
    // No room at all: one character per line, never an empty line.
    EXPECT_EQ(Lines(*Layout("ab c", Settings("OpenSans-Regular", 0.0f))),
              (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TextLayouterTest, NineAlignmentsPlaceTheBlockInTheRect) {
    const Font& f = font("OpenSans-Regular");
    const float h = f.LineHeight(40.0f);
    struct Row {
        TextAnchor anchor;
        float x;  // fraction of the free width
        float y;  // fraction of the free height
    };
    const Row rows[] = {
        {TextAnchor::UpperLeft, 0, 0},     {TextAnchor::UpperCenter, 0.5f, 0},     {TextAnchor::UpperRight, 1, 0},
        {TextAnchor::MiddleLeft, 0, 0.5f}, {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1, 0.5f},
        {TextAnchor::LowerLeft, 0, 1},     {TextAnchor::LowerCenter, 0.5f, 1},     {TextAnchor::LowerRight, 1, 1},
    };
    for (const Row& row : rows) {
        TextSettings s = Settings("OpenSans-Regular", 500.0f, 300.0f);
        s.alignment = row.anchor;
        auto layout = Layout("wide line\nab", s);
        ASSERT_EQ(layout->lines.size(), 2u);
        for (const TextLine& line : layout->lines) {
            EXPECT_NEAR(line.x, (500.0f - line.width) * row.x, 1e-3f) << static_cast<int>(row.anchor);
        }
        EXPECT_NEAR(layout->lines[0].top, (300.0f - 2 * h) * row.y, 1e-3f) << static_cast<int>(row.anchor);
        EXPECT_NEAR(layout->lines[1].top, layout->lines[0].top + h, 1e-3f);
        const LaidOutGlyph& first = layout->glyphs[layout->lines[1].firstGlyph];
        EXPECT_NEAR(first.position.x, layout->lines[1].x, 1e-3f);
        EXPECT_NEAR(first.position.y, layout->lines[1].top + f.Ascent(40.0f), 1e-3f);
    }
}

TEST_F(TextLayouterTest, LineSpacingTruncationAndOverflowShapeTheBlock) {
    const float h = font("OpenSans-Regular").LineHeight(40.0f);
    TextSettings s = Settings("OpenSans-Regular", 500.0f, 2.5f * h);
    s.lineSpacing = 1.5f;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    auto spaced = Layout("1\n2\n3", s);
    ASSERT_EQ(spaced->lines.size(), 3u);
    EXPECT_FLOAT_EQ(spaced->lines[1].top, 1.5f * h);
    EXPECT_FLOAT_EQ(spaced->lines[2].top, 3.0f * h);
    EXPECT_FLOAT_EQ(spaced->size.y, 4.0f * h);
    EXPECT_EQ(spaced->visibleLines, 3u);

    s.lineSpacing = 1.0f;
    s.verticalOverflow = VerticalWrapMode::Truncate;
    auto cut = Layout("1\n2\n3", s);
    EXPECT_EQ(cut->lines.size(), 3u);
    EXPECT_EQ(cut->visibleLines, 2u);
    EXPECT_FLOAT_EQ(cut->size.y, 3.0f * h);  // preferred sizes ignore the cut
    EXPECT_FLOAT_EQ(engine().layouter().PreferredHeight("1\n2\n3", s, 500.0f), 3.0f * h);

    s.extents.y = 0.5f * h;
    EXPECT_EQ(Layout("1", s)->visibleLines, 0u);
    // Unwrapped text runs past the rect.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.extents = {100.0f, 1000.0f};
    auto wide = Layout("a line far wider than its rect", s);
    EXPECT_EQ(wide->lines.size(), 1u);
    EXPECT_GT(wide->size.x, 100.0f);
}

TEST_F(TextLayouterTest, EmptyTextHasNoLinesAndNoSize) {
    for (const char* text : {"", "<b></b>"}) {
        auto layout = Layout(text, Settings("NotoSansKR-Medium", 300.0f));
        EXPECT_TRUE(layout->lines.empty()) << text;
        EXPECT_EQ(layout->size, Vec2(0, 0)) << text;
    }
}

TEST_F(TextLayouterTest, IllFormedUtf8IsDrawnAsReplacementCharacters) {
    auto layout = Layout("a\xFF\xC3(b", Settings("NotoSansKR-Medium", 1000.0f));
    EXPECT_EQ(layout->text, u"a\uFFFD\uFFFD(b");
    EXPECT_EQ(layout->lines.size(), 1u);
}

TEST_F(TextLayouterTest, TheCacheAnswersTheSameLayoutUntilAnySettingChanges) {
    auto& layouter = engine().layouter();
    const TextSettings base = Settings("NotoSansKR-Medium", 400.0f);
    auto first = layouter.Layout("같은 글", base);
    EXPECT_EQ(layouter.Layout("같은 글", base), first);

    std::vector<TextSettings> changed(9, base);
    changed[0].font = &font("OpenSans-Regular");
    changed[1].fontSize = 41.0f;
    changed[2].fontStyle = FontStyle::Bold;
    changed[3].extents.x = 401.0f;
    changed[4].extents.y = 20.0f;
    changed[5].alignment = TextAnchor::LowerRight;
    changed[6].lineSpacing = 2.0f;
    changed[7].color = Color::Black();
    changed[8].horizontalOverflow = HorizontalWrapMode::Overflow;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        EXPECT_NE(layouter.Layout("같은 글", changed[i]), first) << i;
    }
    EXPECT_NE(layouter.Layout("같은 글!", base), first);
    EXPECT_EQ(layouter.Layout("같은 글", base), first);

    TextLayouter small(2);
    auto a = small.Layout("a", base);
    small.Layout("b", base);
    EXPECT_EQ(small.Layout("a", base), a);  // a is now the most recent
    small.Layout("c", base);                // evicts b
    EXPECT_EQ(small.cache().size(), 2u);
    EXPECT_EQ(small.Layout("a", base), a);
    const auto misses = small.cache().misses();
    small.Layout("b", base);
    EXPECT_EQ(small.cache().misses(), misses + 1);
    // A dropped layout stays valid for whoever holds it.
    small.cache().Clear();
    EXPECT_EQ(Utf16ToUtf8(a->text), "a");
}

TEST_F(TextLayouterTest, LayingOutWithoutAFontIsAProgrammerError) {
    ScopedThrowingAsserts asserts;
    TextSettings s;
    EXPECT_THROW(
        {
            try {
                engine().layouter().Layout("x", s);
            } catch (const AssertionError& e) {
                EXPECT_STREQ(e.what(), "TextLayouter::Build(): settings without a font");
                throw;
            }
        },
        AssertionError);
}

}  // namespace
}  // namespace orin::text
