// The collections' arithmetic: which achievement a row shows when the ids
// have gaps, how many rows the encyclopedia grid has, how a picture covers
// its slot, and who the characters tab lists.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "game/collections/character_list_ui_component.h"
#include "game/collections/collection_fill.h"
#include "game/collections/collection_layout.h"
#include "game/content/table.h"
#include "game/content/table_kind.h"
#include "game/content/table_parser.h"
#include "tools/vela-content/table_compiler.h"

namespace vela {
namespace {

class CollectionLayoutTest : public ::testing::Test {
protected:
    void LoadCsv(TableKind kind, std::string_view csv) {
        const tool::CompileResult compiled = tool::CompileTable(kind, csv, "test.csv");
        for (const tool::Diagnostic& d : compiled.errors) ADD_FAILURE() << d.ToString();
        ParseTable(kind, TableBuffer::Own(compiled.bytes), "test.bytes");
    }

    orin::World world;
};

TEST_F(CollectionLayoutTest, AchievementRowsFollowTheIdsInOrderAcrossGaps) {
    // Written out of order, with a gap after 2001: row i is the i-th id, so
    // the last record (2005) still has a row and no row lacks a record.
    LoadCsv(TableKind::Achievement,
            "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode\n"
            "2005,0,1,0,1,1\n"
            "2000,0,1,0,1,1\n"
            "2004,0,1,0,1,1\n"
            "2001,0,1,0,1,1\n");
    EXPECT_EQ(CollectionLayout::AchievementIds(), (std::vector<int>{2000, 2001, 2004, 2005}));
}

TEST_F(CollectionLayoutTest, AchievementRowsOfAnEmptyTable) {
    EXPECT_TRUE(CollectionLayout::AchievementIds().empty());
}

TEST(CollectionLayout, HistoryRowCountRoundsUp) {
    struct Case {
        int slots;  // highest id - first id + 1
        int perRow;
        int rows;
    };
    // ceil(n / k). Counting floor(n / k) + n mod k instead gives too many
    // rows wherever n mod k > 1 (8 slots 3 a row: 4 instead of 3; 7 slots 4
    // a row: 4 instead of 2), so the table holds such cases.
    const Case cases[] = {
        {5, 2, 3}, {10, 2, 5}, {1, 2, 1}, {2, 2, 1}, {8, 3, 3}, {7, 4, 2}, {9, 4, 3},
        {11, 5, 3}, {4, 4, 1}, {1, 1, 1}, {0, 2, 0}, {100000, 2, 50000},
    };
    for (const Case& c : cases) {
        const int first = 23000;
        EXPECT_EQ(CollectionLayout::HistoryRowCount(first + c.slots - 1, first, c.perRow), c.rows)
            << c.slots << " slots, " << c.perRow << " a row";
    }
    EXPECT_EQ(CollectionLayout::HistoryRowCount(23005, 23000, 0), 0) << "no slots in a row";
    EXPECT_EQ(CollectionLayout::HistoryRowCount(22000, 23000, 2), 0) << "no id at or above the first";
}

TEST_F(CollectionLayoutTest, HistoryGridReachesTheHighestIdOverAGap) {
    // Five records, but the ids run to 23007: four rows of two, the last
    // row holding 23006 (hidden) and 23007.
    LoadCsv(TableKind::History,
            "num,imageCode,informationCode,titleCode,hintCode\n"
            "23000,0,1,1,1\n23001,0,1,1,1\n23002,0,1,1,1\n23005,0,1,1,1\n23007,0,1,1,1\n");
    const int maxId = CollectionLayout::HistoryMaxId(23000);
    EXPECT_EQ(maxId, 23007);
    EXPECT_EQ(CollectionLayout::HistoryRowCount(maxId, 23000, 2), 4);
    EXPECT_EQ(CollectionLayout::HistoryMaxId(24000), 23999) << "nothing at or above 24000";
}

TEST(CollectionLayout, CoverSizeFillsTheSquareWithTheShorterSide) {
    struct Case {
        orin::Vec2 sprite;
        orin::Vec2 cover;
    };
    const float side = 450.0f;
    const Case cases[] = {
        {{311.0f, 187.0f}, {311.0f * 450.0f / 187.0f, 450.0f}},  // wide: the height fills, the width overflows
        {{187.0f, 311.0f}, {450.0f, 311.0f * 450.0f / 187.0f}},  // tall: the width fills
        {{256.0f, 256.0f}, {450.0f, 450.0f}},
        {{0.0f, 0.0f}, {450.0f, 450.0f}},                        // no size: no NaN, the square
        {{0.0f, 120.0f}, {450.0f, 450.0f}},
        {{120.0f, 0.0f}, {450.0f, 450.0f}},
        {{-5.0f, 10.0f}, {450.0f, 450.0f}},
        {{std::nanf(""), 10.0f}, {450.0f, 450.0f}},
    };
    for (const Case& c : cases) {
        const orin::Vec2 got = CollectionLayout::CoverSize(c.sprite, side);
        EXPECT_FLOAT_EQ(got.x, c.cover.x) << c.sprite.x << " x " << c.sprite.y;
        EXPECT_FLOAT_EQ(got.y, c.cover.y) << c.sprite.x << " x " << c.sprite.y;
        EXPECT_GE(std::min(got.x, got.y), side);
    }
}

TEST(CollectionFill, IndexTextHasAtLeastThreeDigits) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "000"}, {1, "001"}, {42, "042"}, {123, "123"}, {1000, "1000"}, {123456, "123456"}, {-3, "000"},
    };
    for (const auto& [number, text] : cases) {
        CollectionFill::NumberBuffer buffer{};
        EXPECT_EQ(CollectionFill::IndexText(number, buffer), text) << number;
    }
}

TEST_F(CollectionLayoutTest, CharacterEntriesFollowTheTableAndSkipTypeThree) {
    LoadCsv(TableKind::Character,
            "num,type,nameCode,notiTextID,profileImageCode,wallpaperImageCode,infoTextID\n"
            "0,0,1000,0,0,0,1200\n"
            "3,3,1003,0,0,0,1203\n"
            "1,1,1001,0,0,0,1201\n"
            "2,2,1002,0,0,0,1202\n");
    const std::vector<CharacterListUIComponent::CharacterInfo> entries = CharacterListUIComponent::BuildCharacterInfo();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 0);
    EXPECT_TRUE(entries[0].isMainCharacter);
    EXPECT_FALSE(entries[0].showStat);
    EXPECT_EQ(entries[0].informationCode, 1200);
    EXPECT_EQ(entries[1].id, 1) << "table order, type 3 left out";
    EXPECT_TRUE(entries[1].showStat);
    EXPECT_FALSE(entries[1].isMainCharacter);
    EXPECT_EQ(entries[2].id, 2);
    EXPECT_FALSE(entries[2].showStat) << "type 2 has no affinity bar";
    EXPECT_FALSE(entries[2].isMainCharacter);
}

}  // namespace
}  // namespace vela
