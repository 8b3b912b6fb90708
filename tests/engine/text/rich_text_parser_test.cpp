// Rich-text tags: what becomes style and what stays text. Every run is
// written as "text{attributes}" so a row reads like the markup it checks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/text/rich_text_parser.h"
#include "engine/text/utf16.h"

namespace orin::text {
namespace {

std::string Hex(const Color& c) {
    // Rounds instead of truncating, so that a byte such as 0x80, stored as 128/255, comes back as
    // 128 even if the float lands slightly below.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(v * 255.0f)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buffer;
}

// Flattens the runs into one string, each closed by "|", with attributes in the fixed order b, i,
// colour, size. The runs must cover the text in order; if they don't, a message replaces the
// description and so shows up in the failed comparison.
std::string Describe(const StyledText& styled, const TextStyle& base) {
    std::string out;
    std::uint32_t expected = 0;
    for (const StyleRun& run : styled.runs) {
        // Catches overlaps as well as gaps, since each run has to start exactly where the previous
        // one ended.
        if (run.start != expected) return "gap at " + std::to_string(expected);
        expected = run.end;
        out += Utf16ToUtf8(std::u16string_view(styled.text).substr(run.start, run.end - run.start));
        std::string attributes;
        if (run.style.bold) attributes += "b";
        if (run.style.italic) attributes += "i";
        if (run.style.colorTag) attributes += Hex(run.style.color);
        // No row expects this marker, so a colour that changes without its colorTag flag fails the
        // comparison.
        if (!run.style.colorTag && run.style.color != base.color) attributes += "(colour changed untagged)";
        // Only a size that differs from the base is shown, and the cast drops the fraction: 12.5
        // prints as s12.
        if (run.style.size != base.size) attributes += "s" + std::to_string(static_cast<int>(run.style.size));
        if (!attributes.empty()) out += "{" + attributes + "}";
        out += "|";
    }
    // Text left over after the last run is an error. Empty text with no runs passes and gives "",
    // as the "<b></b>" row expects.
    if (expected != styled.text.size()) return "runs end at " + std::to_string(expected);
    return out;
}

struct Row {
    const char* markup;
    const char* expected;
};

TEST(RichTextParser, TagsBecomeStyleRunsAndEverythingElseStaysText) {
    // In "<b>a<i>b</b>c</i>" the </b> arrives while <i> is the innermost open tag, so both b tags
    // stay text and the italic run is "b</b>c". The size rows fix the lower limit: 1 is accepted,
    // 0.5 is not.
    const Row rows[] = {
        {"plain", "plain|"},
        {"a<b>bold</b>c", "a|bold{b}|c|"},
        {"<i>it</i>", "it{i}|"},
        {"<b>x<i>y</i>z</b>", "x{b}|y{bi}|z{b}|"},
        {"<color=#FF0000>red</color>", "red{#ff0000ff}|"},
        {"<color=#00ff0080>half</color>", "half{#00ff0080}|"},
        {"<color=red>r</color><color=green>g</color><color=white>w</color><color=black>k</color>",
         "r{#ff0000ff}|g{#008000ff}|w{#ffffffff}|k{#000000ff}|"},
        {"<color=Blue>b</color>", "b{#0000ffff}|"},
        {"<size=60>big</size> small", "big{s60}| small|"},
        {"<size=12.5>x</size>", "x{s12}|"},
        {"<size=20><size=80>in</size>out</size>", "in{s80}|out{s20}|"},
        {"<color=red><b>rb</b></color>", "rb{b#ff0000ff}|"},
        // Malformed, unknown, unclosed and out-of-order tags print as they are.
        {"<b>open", "<b>open|"},
        {"close</b>", "close</b>|"},
        {"<u>under</u>", "<u>under</u>|"},
        {"<color=#FF00>x</color>", "<color=#FF00>x</color>|"},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>|"},
        {"<color=reddish>x</color>", "<color=reddish>x</color>|"},
        {"<size=abc>x</size>", "<size=abc>x</size>|"},
        {"<size=-5>x</size>", "<size=-5>x</size>|"},
        {"<size=99999>x</size>", "<size=99999>x</size>|"},
        {"<size=0>x</size>", "<size=0>x</size>|"},
        {"<size=0.5>x</size>", "<size=0.5>x</size>|"},
        {"<size=1>x</size>", "x{s1}|"},
        {"<b=1>x</b>", "<b=1>x</b>|"},
        {"<b>a<i>b</b>c</i>", "<b>a|b</b>c{i}|"},
        {"a < b > c", "a < b > c|"},
        {"<<b>x</b>>", "<|x{b}|>|"},
        {"<b>", "<b>|"},
        {"<>", "<>|"},
        {"</b><b>", "</b><b>|"},
        {"<b></b>", ""},
    };
    RichTextParser parser;
    // White is also the base colour, yet "<color=white>" still prints #ffffffff, because Describe
    // goes by the colorTag flag and not by a difference in colour.
    const TextStyle base{40.0f, false, false, Color::White()};
    for (const Row& row : rows) {
        StyledText styled;
        parser.Parse(Utf8ToUtf16(row.markup), true, base, styled);
        EXPECT_EQ(Describe(styled, base), row.expected) << row.markup;
    }
}

TEST(RichTextParser, RichTextOffKeepsTagsAsText) {
    RichTextParser parser;
    // Bold and black, so the single run has to carry over the whole base style and not just
    // defaults.
    const TextStyle base{40.0f, true, false, Color::Black()};
    StyledText styled;
    parser.Parse(u"<b>x</b>", false, base, styled);
    EXPECT_EQ(styled.text, u"<b>x</b>");
    ASSERT_EQ(styled.runs.size(), 1u);
    EXPECT_EQ(styled.runs[0].style, base);
}

TEST(RichTextParser, ScratchFromAnEarlierTextLeavesNoTrace) {
    RichTextParser parser;
    const TextStyle base;
    StyledText styled;
    parser.Parse(u"<b>one</b><i>two</i>", true, base, styled);
    // Reuses both the parser and the output. If the runs of "onetwo" were still there, the new run
    // starting at 0 would be described as "gap at 6".
    parser.Parse(u"<i>three", true, base, styled);
    EXPECT_EQ(Describe(styled, base), "<i>three|");
}

}  // namespace
}  // namespace orin::text
