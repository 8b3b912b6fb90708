// Text lookup by code in the current language and the language drop-down.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/assert.h"
#include "game/content/table.h"
#include "game/localisation/language_manager.h"
#include "game/localisation/string_table.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using testing::LoadCsv;

// Sixteen columns: the code, a working text and one column for each of fourteen languages. The
// rows below have to keep this order and count.
const char* kHeader = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
// Every column holds its own name, so a lookup shows which column it read.
const char* kRow = ",working,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";

class Localisation : public testing::WorldWithErrors {
protected:
    // The row begins with a comma so that a code can be put in front: "7" gives
    // "7,working,kor,...". Row 8 leaves the working text and the Korean column empty, fills the
    // English one and leaves the other twelve languages empty.
    void SetUp() override {
        LoadCsv(TableKind::Language, std::string(kHeader) + "7" + kRow + "8,,,English only,,,,,,,,,,,,\n");
        LoadCsv(TableKind::ChatLanguage, std::string(kHeader) + "10000100" + kRow);
    }
    // The table is fetched anew on each call and not kept, because Get() answers for the current
    // world.
    StringTable& strings() { return StringTable::Get(); }
};

TEST_F(Localisation, EachLanguageReadsItsColumn) {
    struct Case {
        Languages language;
        const char* column;
    };
    // The last three cases have no column: NONE, a value above the enum and a negative one. They
    // must read English and not index outside the row.
    const Case cases[] = {
        {Languages::KOR, "kor"}, {Languages::ENG, "eng"}, {Languages::JPN, "jpn"}, {Languages::CNT, "cnt"},
        {Languages::PRT, "prt"}, {Languages::GER, "ger"}, {Languages::FRE, "fre"}, {Languages::RUS, "rus"},
        {Languages::ESP, "esp"}, {Languages::IDN, "idn"}, {Languages::THA, "tha"}, {Languages::VNM, "vnm"},
        {Languages::TUR, "tur"}, {Languages::CNS, "cns"}, {Languages::NONE, "eng"},
        {static_cast<Languages>(42), "eng"}, {static_cast<Languages>(-7), "eng"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strings().Lang(7, c.language).content, c.column) << static_cast<int>(c.language);
        EXPECT_EQ(strings().ChatLang(10000100, c.language).content, c.column) << static_cast<int>(c.language);
    }
    EXPECT_EQ(strings().Lang(7, Languages::KOR).num, 7);
}

TEST_F(Localisation, TheLanguageIsAskedForOnEveryCall) {
    Languages current = Languages::KOR;
    // The source captures the variable by reference, so the assignment below is enough to change
    // the language. A table that cached its first answer would still return "kor" afterwards.
    strings().SetLanguageSource([&] { return current; });
    EXPECT_EQ(strings().Lang(7).content, "kor");
    current = Languages::TUR;
    EXPECT_EQ(strings().Lang(7).content, "tur");
    EXPECT_EQ(strings().ChatLang(10000100).content, "tur");

    // Creating a second world changes what Get() returns. The source set above belongs to the
    // first world's table and does not carry over.
    orin::World other;   // a fresh world has no source yet: English
    EXPECT_EQ(StringTable::Get().CurrentLanguage(), Languages::ENG);
}

TEST_F(Localisation, MissingTextsAndEmptyColumns) {
    // A missing code gives a default entry with number 0, so a caller can tell it from a row whose
    // text is empty.
    const Language missing = strings().Lang(999, Languages::KOR);
    EXPECT_EQ(missing.num, 0);
    EXPECT_EQ(missing.content, "") << "an empty text, never the code";
    // Row 8 does have an English text, so this shows that an empty column does not fall back to
    // English. Only an unknown language does.
    EXPECT_EQ(strings().Lang(8, Languages::JPN).content, "") << "an empty column gives an empty text";
    EXPECT_EQ(strings().Lang(8, Languages::ENG).content, "English only");

    // Chat texts treat a missing code differently from Lang(): the text itself names the code and
    // the table, and it would be visible on screen.
    EXPECT_EQ(strings().ChatLang(10000999, Languages::KOR).content, "id:10000999 / Not Contain in Table.ChatLanguage!!");
    EXPECT_TRUE(errors.empty()) << "missing texts are not reported";
}

TEST_F(Localisation, GetChatDataFindsStoryNodes) {
    // The fixture does not load this table, so the test brings a single row. Its nextIndices
    // column holds one code, which ends up at position 0 of the parsed list.
    LoadCsv(TableKind::ChatData,
            "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
            "value2,command3,param3,value3,command4,param4,value4,delay\n"
            "10000100,0,1,0,0,0,10000200,0,0,,0,0,,0,0,,0,0,,1\n");
    ASSERT_NE(strings().GetChatData(10000100), nullptr);
    EXPECT_EQ(strings().GetChatData(10000100)->nextIndices[0], 10000200u);
    // The node above names 10000200 as its next one, but no row has that number. The lookup goes
    // by row number only and returns null.
    EXPECT_EQ(strings().GetChatData(10000200), nullptr);
}

TEST(LanguageManagerLists, ThirteenChoosableLanguagesInOrder) {
    const LanguageManager m;
    ASSERT_EQ(m.ENABLE_LANGUAGES().size(), 13u);
    // Each language's enum value equals its position in the list. The conversions between index
    // and language depend on this, so a new choosable language must keep the values 0 to 12
    // unbroken or extend them at the end.
    for (int v = 0; v < 13; ++v) EXPECT_EQ(static_cast<int>(m.ENABLE_LANGUAGES()[static_cast<std::size_t>(v)]), v);
    ASSERT_EQ(m.UsableLanguages().size(), 14u);
    EXPECT_EQ(m.UsableLanguages()[13].displayName, "中文(简化版)");
    // The fourteenth language is listed with a name but cannot be chosen, which is why the
    // drop-down has thirteen names and not fourteen.
    EXPECT_FALSE(m.UsableLanguages()[13].choosable);
    EXPECT_EQ(m.DropListLanguageNames().size(), 13u);
    EXPECT_EQ(m.DropListLanguageNames()[0], "한국어");
    EXPECT_EQ(m.DropListLanguageNames()[8], "español (Latinoamérica)");
    EXPECT_EQ(m.DropListLanguageNames()[12], "Türk");
    EXPECT_TRUE(m.CheckEnableLanguages(Languages::TUR));
    EXPECT_FALSE(m.CheckEnableLanguages(Languages::CNS));
    EXPECT_FALSE(m.CheckEnableLanguages(Languages::NONE));
    EXPECT_EQ(LanguageCode(Languages::KOR), "KOR");
    EXPECT_EQ(LanguageCode(Languages::CNS), "CNS");
    EXPECT_EQ(LanguageCode(Languages::NONE), "NONE");
}

// The two conversions must undo each other for 0 to 12. Outside that range GetDropListIndex() has
// two answers: -1 for the known language that is not choosable, and entry 1 for NONE or a value
// that is no language.
TEST(LanguageManagerLists, DropListIndexAndLanguageConvertBothWays) {
    const LanguageManager m;
    for (int v = 0; v <= 12; ++v) {
        EXPECT_EQ(m.GetDropListIndex(static_cast<Languages>(v)), v) << v;
        EXPECT_EQ(m.ConvertDropListIndexToLanguage(v), static_cast<Languages>(v)) << v;
    }
    EXPECT_EQ(m.GetDropListIndex(Languages::CNS), -1);
    EXPECT_EQ(m.GetDropListIndex(Languages::NONE), 1);
    EXPECT_EQ(m.GetDropListIndex(static_cast<Languages>(14)), 1);
    EXPECT_EQ(m.GetDropListIndex(static_cast<Languages>(-5)), 1);
}

TEST(LanguageManagerLists, AnIndexOutsideTheDropDownIsACallerError) {
    // Assertions become exceptions while this object lives, so one test can go through several bad
    // indices and read each message.
    orin::ScopedThrowingAsserts throwing;
    const LanguageManager m;
    // The values are the one just below the range, the first one past its end (valid indices are 0
    // to 12) and one far outside.
    for (int bad : {-1, 13, 100}) {
        try {
            m.ConvertDropListIndexToLanguage(bad);
            // Reached only when no assertion was raised. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining values are still tried.
            ADD_FAILURE() << "no assertion for " << bad;
        } catch (const orin::AssertionError& e) {
            EXPECT_STREQ(e.what(),
                         "LanguageManager::ConvertDropListIndexToLanguage(): index outside the drop-down list");
        }
    }
}

}  // namespace
}  // namespace vela
