// Fonts per language: the language-to-font table, no swap while the font
// stays the same, a swap of every text under the tagged roots (inactive ones
// and pooled ones included) with the "NotUpdate" texts left alone, the
// IChangeFont components called after the texts, and the font cache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "engine/text/font.h"
#include "engine/ui/object_pool.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/i_change_font.h"
#include "game/localisation/string_table.h"

namespace vela {
namespace {

// Records the calls it gets and what its own label's font was at that time.
class FontProbe : public orin::Component, public IChangeFont {
public:
    // One entry is added per call, so the size of managers is the number of calls. fontAtCall
    // keeps only the name seen at the latest call, and a probe without a label still counts its
    // calls.
    void ChangeFont(FontManager& fontManager) override {
        managers.push_back(&fontManager);
        if (label) fontAtCall = label->font().name();
    }
    std::vector<FontManager*> managers;
    orin::ui::Text* label = nullptr;
    std::string fontAtCall;
};

class FontManagerTest : public ::testing::Test {
protected:
    // The order matters here: the error sink comes first so that reports from the setup land in
    // errors, and the resource root is set before the first font lookup needs it. Every label gets
    // a font that is known beforehand, so a test can tell a swapped text from one left alone.
    FontManagerTest() {
        world.SetErrorSink([this](std::string_view m) { errors.emplace_back(m); });
        orin::Resources::Of(world).SetRoot(VELA_SOURCE_DIR "/assets/resources");
        // The member is read each time the source is asked, so a test changes the language by
        // plain assignment and then calls ChangeAllFonts().
        fonts.SetLanguageSource([this] { return language; });
        // The first lookup reads the fonts manifest from the resources, so
        // the labels below are authored in the game's named fonts.
        fonts.GetFont(FontManager::DefaultFont);

        mainCanvas = orin::ui::RectTransform::Create("MainCanvas", nullptr)->gameObject();
        mainCanvas->SetTag("MainCanvas");
        chatText = Label("Chat", mainCanvas, "OpenSans-Regular");
        logo = Label("Logo", mainCanvas, "RobotoCondensed-Regular");
        // The tag sits on the text's own object. Its font, RobotoCondensed-Regular, differs from
        // the fonts the swap tests change to, so a wrong swap of this label would show.
        logo->gameObject()->SetTag("NotUpdate");
        // The false creates the object inactive. The text and the probe below it therefore check
        // that the search for texts and for IChangeFont components does not skip inactive objects.
        orin::GameObject* hidden = orin::ui::RectTransform::Create("Hidden", mainCanvas, false)->gameObject();
        hiddenText = Label("Deep", hidden, "NotoSansKR-Medium");
        // The probe watches the text on its sibling branch, which lets the swap test see whether
        // the texts or the components are handled first.
        probe = hidden->AddComponent<FontProbe>();
        probe->label = hiddenText;

        pooledText = Label("Pooled", orin::ui::ObjectPool::Of(world).root(), "NotoSansKR-Medium");
        pooledText->gameObject()->SetActive(false);
        // A panel under no tagged root is swapped only when passed in.
        looseText = Label("Loose", nullptr, "NotoSansKR-Medium");
    }

    orin::ui::Text* Label(const char* name, orin::GameObject* parent, const char* font) {
        auto* text = orin::ui::RectTransform::Create(name, parent)->gameObject()->AddComponent<orin::ui::Text>();
        text->SetFont(font);
        return text;
    }

    // The order is chat, logo, hidden, pooled, loose. The expected lists in the tests are compared
    // by position, so a new label has to be added to them at the same place.
    std::vector<std::string> Fonts() const {
        return {chatText->font().name(), logo->font().name(), hiddenText->font().name(), pooledText->font().name(),
                looseText->font().name()};
    }

    // The world owns the objects and components, and the raw pointers below only borrow them.
    orin::World world;
    std::vector<std::string> errors;
    FontManager fonts;
    Languages language = Languages::KOR;
    orin::GameObject* mainCanvas = nullptr;
    orin::ui::Text* chatText = nullptr;
    orin::ui::Text* logo = nullptr;
    orin::ui::Text* hiddenText = nullptr;
    orin::ui::Text* pooledText = nullptr;
    orin::ui::Text* looseText = nullptr;
    FontProbe* probe = nullptr;
};

TEST_F(FontManagerTest, EachLanguageHasItsFont) {
    struct Row {
        Languages language;
        const char* font;
    };
    // The first twelve rows are languages with an entry in the table. The last four have none: two
    // real languages, NONE and a value outside the enum, and they must all end at the default
    // font.
    const Row rows[] = {
        {Languages::KOR, "NotoSansKR-Medium"},    {Languages::ENG, "NotoSansKR-Medium"},
        {Languages::CNT, "NotoSansKR-Medium"},    {Languages::PRT, "NotoSansKR-Medium"},
        {Languages::GER, "NotoSansKR-Medium"},    {Languages::FRE, "NotoSansKR-Medium"},
        {Languages::RUS, "NotoSansKR-Medium"},    {Languages::IDN, "NotoSansKR-Medium"},
        {Languages::JPN, "Boku2-Bold"},           {Languages::THA, "NotoSansThai-Bold"},
        {Languages::VNM, "RobotoCondensed-Regular"}, {Languages::TUR, "OpenSans-Regular"},
        {Languages::ESP, "NotoSansKR-Medium"},    {Languages::CNS, "NotoSansKR-Medium"},
        {Languages::NONE, "NotoSansKR-Medium"},   {static_cast<Languages>(99), "NotoSansKR-Medium"},
    };
    for (const Row& row : rows) EXPECT_EQ(fonts.GetFontName(row.language), row.font) << static_cast<int>(row.language);
    // Counting the entries proves that the fallback does the work for the missing languages. The
    // name check above would pass just as well if they had entries of their own.
    EXPECT_EQ(fonts.LanguageAndFontContainer().size(), 12u) << "Spanish and simplified Chinese take the default";
}

// All three languages map to the font that is already current at the start, so ChangeAllFonts()
// has nothing to do. The chat label shows this: it is authored in OpenSans-Regular, and a swap
// forced to NotoSansKR-Medium would overwrite it.
TEST_F(FontManagerTest, KoreanAndEnglishKeepTheAuthoredFonts) {
    const std::vector<std::string> authored = Fonts();
    for (Languages l : {Languages::KOR, Languages::ENG, Languages::ESP}) {
        language = l;
        fonts.ChangeAllFonts();
        EXPECT_EQ(Fonts(), authored) << static_cast<int>(l);
    }
    EXPECT_TRUE(probe->managers.empty()) << "no swap, no calls";
    EXPECT_EQ(fonts.CurrentFontName(), "NotoSansKR-Medium");
}

TEST_F(FontManagerTest, ASwapReachesEveryTextButTheNotUpdateOnes) {
    language = Languages::JPN;
    fonts.ChangeAllFonts();
    EXPECT_EQ(fonts.CurrentFontName(), "Boku2-Bold");
    // By position, only the second name (the logo) and the fifth (the loose panel) keep what the
    // fixture gave them.
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"Boku2-Bold", "RobotoCondensed-Regular", "Boku2-Bold", "Boku2-Bold",
                                                 "NotoSansKR-Medium"}))
        << "main canvas (inactive too) and the pool swap; NotUpdate and untagged trees do not";
    ASSERT_EQ(probe->managers.size(), 1u) << "an inactive IChangeFont component is called once";
    EXPECT_EQ(probe->managers[0], &fonts);
    EXPECT_EQ(probe->fontAtCall, "Boku2-Bold") << "after the texts were swapped";

    fonts.ChangeAllFonts();
    EXPECT_EQ(probe->managers.size(), 1u) << "the same language again swaps nothing";

    language = Languages::KOR;
    fonts.ChangeAllFonts();
    // Going back to Korean does not restore the authored fonts. The chat label began in
    // OpenSans-Regular and now has NotoSansKR-Medium, because a swap gives every text it reaches
    // the font of the language.
    EXPECT_EQ(Fonts(), (std::vector<std::string>{"NotoSansKR-Medium", "RobotoCondensed-Regular", "NotoSansKR-Medium",
                                                 "NotoSansKR-Medium", "NotoSansKR-Medium"}));
    EXPECT_EQ(probe->managers.size(), 2u);

    // A cell built at run time goes through ChangeFont by itself.
    language = Languages::THA;
    // This swap makes the Thai font current but does not reach the loose panel. ChangeFont() then
    // applies that font to the one object passed in.
    fonts.ChangeAllFonts();
    EXPECT_EQ(looseText->font().name(), "NotoSansKR-Medium");
    fonts.ChangeFont(looseText->gameObject());
    EXPECT_EQ(looseText->font().name(), "NotoSansThai-Bold");
    // Null is accepted by both calls and is not reported, which the check on errors below
    // confirms.
    fonts.ChangeFont(nullptr);
    fonts.ChangeTextFont(nullptr);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(FontManagerTest, TheLanguageComesFromTheStringTableUntilASourceIsSet) {
    // This manager has no language source of its own, so it asks the string table. It still works
    // on the fixture's labels, because it searches the world and holds no list of texts.
    FontManager fresh;
    StringTable::Get().SetLanguageSource([] { return Languages::TUR; });
    EXPECT_EQ(fresh.CurrentLanguage(), Languages::TUR);
    fresh.ChangeAllFonts();
    EXPECT_EQ(chatText->font().name(), "OpenSans-Regular");
    // This is the check that proves the swap. The chat label was authored in OpenSans-Regular and
    // would pass without one, while the hidden text started in NotoSansKR-Medium.
    EXPECT_EQ(hiddenText->font().name(), "OpenSans-Regular");
}

TEST_F(FontManagerTest, FontsAreFoundOnceAndUnknownNamesGetTheDefault) {
    const orin::text::Font& boku = fonts.GetFont("Boku2-Bold");
    // Comparing addresses shows that the second lookup returns the same cached object and not an
    // equal copy, so callers can keep the reference.
    EXPECT_EQ(&fonts.GetFont("Boku2-Bold"), &boku);
    EXPECT_EQ(boku.name(), "Boku2-Bold");
    EXPECT_EQ(boku.entry().family, "M PLUS 1") << "resolved through the fonts manifest";

    const orin::text::Font& unknown = fonts.GetFont("NoSuchFont-Bold");
    EXPECT_EQ(unknown.name(), "NotoSansKR-Medium");
    // The result for an unknown name is remembered too. That is why two lookups of it leave a
    // single report in errors.
    EXPECT_EQ(&fonts.GetFont("NoSuchFont-Bold"), &unknown);
    EXPECT_EQ(errors.size(), 1u) << "the unknown name is reported once";
}

}  // namespace
}  // namespace vela
