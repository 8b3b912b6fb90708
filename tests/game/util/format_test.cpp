// The formatter every content text with holes goes through: it must fill
// what is well-formed and show anything else as written, never throw.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/util/format.h"

namespace vela::util {
namespace {

struct FormatCase {
    const char* format;
    const char* expected;
};

// Cases are listed (and named by ctest) by their format text, not by bytes
// that change from run to run.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FillsOrShowsAsWritten) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(c.format, 7, "ab", 2.5), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Holes, FormatCases,
    ::testing::Values(FormatCase{"id:{0} / Table.History is none !!", "id:7 / Table.History is none !!"},
                      FormatCase{"{1}{0}{1}", "ab7ab"},
                      FormatCase{"{2}", "2.5"},
                      FormatCase{"{{0}} = {0}", "{0} = 7"},
                      FormatCase{"}}{{", "}{"},
                      FormatCase{"[{0,4}]", "[   7]"},
                      FormatCase{"[{1,-4}]", "[ab  ]"},
                      FormatCase{"{0:N0}", "7"},
                      FormatCase{"", ""},
                      FormatCase{"no holes", "no holes"}));

INSTANTIATE_TEST_SUITE_P(
    Malformed, FormatCases,
    ::testing::Values(FormatCase{"open {0", "open {0"},
                      FormatCase{"stray } brace {0}", "stray } brace {0}"},
                      FormatCase{"{3} has no argument", "{3} has no argument"},
                      FormatCase{"{x}", "{x}"},
                      FormatCase{"{}", "{}"},
                      FormatCase{"{-1}", "{-1}"},
                      FormatCase{"{0,}", "{0,}"},
                      FormatCase{"{0:{bad}}", "{0:{bad}}"},
                      FormatCase{"{99999999999999999999}", "{99999999999999999999}"},
                      FormatCase{"{0} ok then {", "{0} ok then {"}));

TEST(Format, TextsOfValueKinds) {
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}", -3, 0.6f, std::string("s"), true), "-3|0.6|s|True");
    EXPECT_EQ(Format("{0}", std::string_view("view")), "view");
    EXPECT_EQ(Format("{0}", 4294967295u), "4294967295");
}

TEST(Format, MultiByteTextPassesThrough) {
    EXPECT_EQ(Format("{0} 챕터는 없습니다.", 17), "17 챕터는 없습니다.");
}

}  // namespace
}  // namespace vela::util
