// Splitting and picking as the story commands, choice cells and debug tools use them.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/util/orin_util.h"

namespace orin::util {
namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

TEST(OrinUtilStringSplit, KeepsEveryPieceAndItsBlanks) {
    EXPECT_EQ(OrinUtil::StringSplit("3, 50", ',', 1), (Strings{"3", " 50"}));
    // Three separators give four pieces, the last one empty. The third argument is 2 here, so it
    // is no cap on the number of pieces.
    EXPECT_EQ(OrinUtil::StringSplit("a,,b,", ',', 2), (Strings{"a", "", "b", ""}));
    // Empty text is one empty piece while absent text stays absent, so a caller can tell the two
    // apart.
    EXPECT_EQ(OrinUtil::StringSplit("", ',', 0), (Strings{""}));
    EXPECT_EQ(OrinUtil::StringSplit("no separator", ',', 0), (Strings{"no separator"}));
    EXPECT_EQ(OrinUtil::StringSplit(std::nullopt, ',', 0), std::nullopt);
}

struct SplitIntCase {
    std::optional<std::string_view> text;
    std::optional<Ints> expected;
};

TEST(OrinUtilStringSplit2Int, SkipsPiecesThatAreNotIntegers) {
    // A piece counts only if all of it is an integer that fits an int; a sign and blanks around it
    // are allowed. 2147483648 is one too large and is dropped, not clamped. Text without any valid
    // piece gives an empty list, but empty text gives no list at all, unlike StringSplit.
    const SplitIntCase cases[] = {
        {"5,x,20", Ints{5, 20}},
        {"3, 50", Ints{3, 50}},
        {"-7,+8, 9 ", Ints{-7, 8, 9}},
        {"2147483647,2147483648,-2147483648", Ints{2147483647, -2147483648}},
        {"1.5,0x10,12abc,,", Ints{}},
        {"x", Ints{}},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const SplitIntCase& c : cases) {
        EXPECT_EQ(OrinUtil::StringSplit2Int(c.text, ','), c.expected) << (c.text ? *c.text : "<absent>");
    }
}

TEST(OrinUtilRandomPick, DefaultForAbsentOrEmptyLists) {
    orin::World world;
    const std::vector<int> empty;
    // With nothing to pick from, the result is the default value of the element type: 0 for int,
    // an empty string for strings.
    EXPECT_EQ(OrinUtil::RandomPick(empty), 0);
    EXPECT_EQ(OrinUtil::RandomPick(static_cast<const std::vector<std::string>*>(nullptr)), "");
}

TEST(OrinUtilRandomPick, ReachesEveryElementAndReplaysWithASeed) {
    orin::World world;
    vela::util::RandomSource::Get().Seed(42);
    const std::vector<int> list{10, 20, 30, 40};
    std::map<int, int> seen;
    std::vector<int> firstRun;
    for (int i = 0; i < 400; ++i) {
        const int v = OrinUtil::RandomPick(list);
        ++seen[v];
        if (i < 20) firstRun.push_back(v);
    }
    // Checked before the counts, since a value that was never drawn has no entry in the map and
    // the loop would pass over it.
    ASSERT_EQ(seen.size(), 4u);
    // 400 draws from four values make about 100 each, so 50 leaves wide room, and the fixed seed
    // keeps the outcome the same on each run.
    for (const auto& [value, count] : seen) EXPECT_GT(count, 50) << value;   // roughly uniform

    // Seeding again restarts the sequence, so the first 20 picks must come out in the same order.
    vela::util::RandomSource::Get().Seed(42);
    std::vector<int> secondRun;
    for (int i = 0; i < 20; ++i) secondRun.push_back(OrinUtil::RandomPick(list));
    EXPECT_EQ(firstRun, secondRun);
}

}  // namespace
}  // namespace orin::util
