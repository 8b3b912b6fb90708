// Fonts by name: the manifest, the faces fontconfig finds for them (checked,
// never trusted), the fallbacks and the reports when something is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/text/font_face.h"
#include "engine/text/font_library.h"
#include "text_fixture.h"

namespace orin::text {
namespace {

using testing::TextTest;

using FontLibraryTest = TextTest;

TEST_F(FontLibraryTest, EveryGameFontResolvesToItsInstalledFamilyAndFace) {
    struct Row {
        const char* name;
        const char* family;
        const char* fileEnd;
        int index;
        float weight;
    };
    const Row rows[] = {
        // Noto Sans CJK is a collection: KR is face 1 of the .ttc (JP is 0).
        {"NotoSansKR-Medium", "Noto Sans CJK KR", "NotoSansCJK-Regular.ttc", 1, 400},
        {"Boku2-Bold", "M PLUS 1", "Mplus1-Bold.otf", 0, 700},
        {"NotoSansThai-Bold", "Noto Sans Thai", "NotoSansThai-Bold.ttf", 0, 700},
        {"RobotoCondensed-Regular", "Roboto Condensed", "RobotoCondensed-Regular.ttf", 0, 400},
        {"OpenSans-Regular", "Open Sans", "OpenSans-Regular.ttf", 0, 400},
    };
    for (const Row& row : rows) {
        const Font& f = font(row.name);
        // Stops the test here, since the lines below go through the pointer.
        ASSERT_NE(f.primary(), nullptr) << row.name;
        EXPECT_EQ(f.primary()->family, row.family) << row.name;
        // Compares only the end of the path, so the folder the fonts are installed in does not
        // matter.
        EXPECT_TRUE(f.primary()->path().ends_with(row.fileEnd)) << row.name << ": " << f.primary()->path();
        EXPECT_EQ(f.primary()->index(), row.index) << row.name;
        EXPECT_EQ(f.primary()->weight(), row.weight) << row.name;
        ASSERT_FALSE(f.Faces(FontStyle::Normal).empty());
        // Faces are listed in order of preference: the font's own face comes first, as the same
        // object and with nothing synthesised, and fallbacks come after it.
        EXPECT_EQ(f.Faces(FontStyle::Normal).front().face, f.primary()) << row.name;
        EXPECT_EQ(f.Faces(FontStyle::Normal).front().synthesis, 0) << row.name;
    }
    // Medium is not in Debian's Noto CJK; the manifest accepts Regular next,
    // so nothing is reported.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(FontLibraryTest, LatinFontsFallBackToCjkAndThaiFaces) {
    for (const char* name : {"RobotoCondensed-Regular", "OpenSans-Regular", "NotoSansKR-Medium", "Boku2-Bold"}) {
        const auto& faces = font(name).Faces(FontStyle::Normal);
        // Walks the faces in fallback order and names the family of the first one that has the
        // character, or "none" if the whole list lacks it.
        auto covering = [&](char32_t cp) -> std::string {
            for (const FaceChoice& c : faces) {
                if (c.face->HasGlyph(cp)) return c.face->family;
            }
            return "none";
        };
        // Any covering face will do here, while the Thai check below names the family it expects.
        EXPECT_NE(covering(U'한'), "none") << name;
        EXPECT_NE(covering(U'あ'), "none") << name;
        EXPECT_EQ(covering(U'ก'), "Noto Sans Thai") << name;
        EXPECT_NE(covering(U'ğ'), "none") << name;  // Turkish, missing from Noto CJK
        EXPECT_NE(covering(U'ж'), "none") << name;  // Cyrillic, missing from M PLUS 1
    }
}

TEST_F(FontLibraryTest, BoldAndItalicUseRealFacesWhenTheFamilyHasThemAndSynthesiseOtherwise) {
    struct Row {
        const char* name;
        FontStyle style;
        const char* fileEnd;
        // What has to be imitated on top of the file's own shapes; 0 means the file has the style
        // itself.
        std::uint8_t synthesis;
    };
    // Bold and italic are settled separately. Noto Sans CJK KR has a bold file but no italic one,
    // so BoldAndItalic takes the real bold and only slants it, while Open Sans has a file for both
    // together.
    const Row rows[] = {
        {"NotoSansKR-Medium", FontStyle::Bold, "NotoSansCJK-Bold.ttc", 0},
        {"NotoSansKR-Medium", FontStyle::Italic, "NotoSansCJK-Regular.ttc", kSynthItalic},
        {"NotoSansKR-Medium", FontStyle::BoldAndItalic, "NotoSansCJK-Bold.ttc", kSynthItalic},
        {"OpenSans-Regular", FontStyle::Italic, "OpenSans-Italic.ttf", 0},
        {"OpenSans-Regular", FontStyle::BoldAndItalic, "OpenSans-BoldItalic.ttf", 0},
        {"RobotoCondensed-Regular", FontStyle::Bold, "RobotoCondensed-Bold.ttf", 0},
        // Already bold: <b> takes the family's Black face...
        {"Boku2-Bold", FontStyle::Bold, "Mplus1-Black.otf", 0},
        // ... or emboldens when there is none.
        {"NotoSansThai-Bold", FontStyle::Bold, "NotoSansThai-Bold.ttf", kSynthBold},
    };
    for (const Row& row : rows) {
        const auto& faces = font(row.name).Faces(row.style);
        ASSERT_FALSE(faces.empty()) << row.name;
        EXPECT_TRUE(faces.front().face->path().ends_with(row.fileEnd))
            << row.name << " " << static_cast<int>(row.style) << ": " << faces.front().face->path();
        // Checked along with the file, because a right file with a wrong flag would embolden or
        // slant a face that already has the style.
        EXPECT_EQ(faces.front().synthesis, row.synthesis) << row.name << " " << static_cast<int>(row.style);
    }
}

TEST_F(FontLibraryTest, AMissingFamilyIsReportedOnceAndItsFallbacksDrawTheText) {
    FontManifest manifest = FontManifest::Load(testing::kManifest);
    // The family and the first fallback are not installed and the second fallback is, so the
    // search has to get past two misses.
    manifest.Add({"Ghost-Regular", "Vela Ghost Sans", {"Regular"}, {"Vela Ghost Serif", "Noto Sans CJK KR"}});
    engine().fonts().SetManifest(manifest);

    const Font& ghost = font("Ghost-Regular");
    // The second lookup returns the same object, so it does not search, or report, again.
    EXPECT_EQ(&font("Ghost-Regular"), &ghost);
    // A font without a face of its own is still usable: primary() is null, and code that wants a
    // face has to go through the list.
    EXPECT_EQ(ghost.primary(), nullptr);
    const auto settings = Settings("Ghost-Regular", 1000);
    auto layout = Layout("유령 ghost", settings);
    // Only laid out to show that a second text with the same font adds no report.
    Layout("다시 again", settings);
    ASSERT_FALSE(layout->glyphs.empty());
    for (const LaidOutGlyph& g : layout->glyphs) EXPECT_EQ(g.face->family, "Noto Sans CJK KR");
    // With no primary face, the size has to come from the fallback that draws the text.
    EXPECT_GT(layout->size.x, 0.0f);
    EXPECT_GT(layout->size.y, 0.0f);

    EXPECT_EQ(ReportsContaining("'Ghost-Regular' wants family 'Vela Ghost Sans'"), 1u);
    EXPECT_EQ(ReportsContaining("fallback family 'Vela Ghost Serif'"), 1u);
    // The total rules out further reports, such as one for each glyph or each layout.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FontLibraryTest, AnUnknownNameGetsTheDefaultFontAndOneReport) {
    const Font& unknown = font("Comic-Whatever");
    // Compared by address: the unknown name leads to the default font itself, not to a copy of it.
    EXPECT_EQ(&unknown, &font("NotoSansKR-Medium"));
    // Asks a second time before the reports are counted, so the count of one also covers repeated
    // lookups.
    EXPECT_EQ(&font("Comic-Whatever"), &unknown);
    EXPECT_EQ(ReportsContaining("no font 'Comic-Whatever'"), 1u);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FontLibraryTest, WithNoFamilyAndNoFallbackInstalledFontconfigsOfferDrawsTheText) {
    // Starts from an empty manifest, so there is no listed default font to help out either.
    FontManifest manifest;
    manifest.Add({"Void", "Vela Void", {}, {"Vela Void Too"}});
    engine().fonts().SetManifest(manifest);
    const Font& v = font("Void");
    EXPECT_EQ(v.primary(), nullptr);
    auto layout = Layout("text", Settings("Void", 500));
    ASSERT_EQ(layout->lines.size(), 1u);
    ASSERT_EQ(layout->glyphs.size(), 4u);
    // Glyph 0 is the missing-character glyph of a font, so a count of four glyphs alone would not
    // prove that the letters can be drawn.
    for (const LaidOutGlyph& g : layout->glyphs) EXPECT_NE(g.glyph, 0u);
    EXPECT_EQ(ReportsContaining("'Void' wants family 'Vela Void'"), 1u);
    EXPECT_EQ(ReportsContaining("fallback family 'Vela Void Too'"), 1u);
}

TEST(FontLibrary, LookupsDuringTheBackgroundLoadOfTheConfigurationWaitForItAndAnswerAlike) {
    // The program starts the load as it begins; a library made and asked at
    // once waits for it rather than loading a second configuration.
    FontLibrary::PreloadConfiguration();
    FontLibrary::PreloadConfiguration();  // once per process: the second does nothing
    FontLibrary early;
    // Asked straight after the preload, when the load may still be running; the answer must be
    // complete all the same.
    const std::optional<FontLibrary::Match> a = early.Find("Noto Sans Thai", "Bold", -1, -1);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->file.ends_with("NotoSansThai-Bold.ttf")) << a->file;
    // A second library, made once an answer has been given, must find the same file and families
    // as the early one.
    FontLibrary later;
    const std::optional<FontLibrary::Match> b = later.Find("Noto Sans Thai", "Bold", -1, -1);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(a->file, b->file);
    EXPECT_EQ(a->families, b->families);
}

TEST(FontManifest, BadEntriesAreReportedWithTheirPathAndLeftOut) {
    World world;
    std::vector<std::string> reports;
    // Parse and Load are not handed this world, yet their reports arrive here, so it has to exist
    // before they are called.
    world.SetErrorSink([&](std::string_view m) { reports.emplace_back(m); });
    struct Row {
        const char* json;
        // How many entries are left after parsing, which is not always 0 when something is
        // reported.
        std::size_t entries;
        const char* report;  // "" for none
    };
    // A missing name or family drops the entry, while a bad fallback list or style is reported and
    // the entry stays: styles ["Bold", 3] still gives 1 entry, with the report pointing at item 1.
    // Of two entries with one name, one is left. The path after "m.json: " is empty when the
    // document as a whole is wrong, hence the two colons in a row.
    const Row rows[] = {
        {R"({"default":"A","fonts":[{"name":"A","family":"F","styles":["Bold"],"fallbacks":["G"]}]})", 1, ""},
        {R"({"fonts":[{"name":"A"}]})", 0, "m.json: /fonts/0/family: expected a non-empty string"},
        {R"({"fonts":[{"family":"F"}]})", 0, "m.json: /fonts/0/name: expected a non-empty string"},
        {R"({"fonts":[{"name":"A","family":"F","fallbacks":"G"}]})", 1,
         "m.json: /fonts/0/fallbacks: expected an array of strings"},
        {R"({"fonts":[{"name":"A","family":"F","styles":["Bold", 3]}]})", 1,
         "m.json: /fonts/0/styles/1: expected a non-empty string"},
        {R"({"fonts":[{"name":"A","family":"F"},{"name":"A","family":"G"}]})", 1,
         "m.json: /fonts/1/name: font 'A' is listed twice"},
        {R"({"default":"B","fonts":[{"name":"A","family":"F"}]})", 1, "m.json: /default: font 'B' is not listed"},
        {R"({"fonts":{}})", 0, "m.json: /fonts: expected an array of fonts"},
        {R"([1,2])", 0, "m.json: : not a JSON object"},
        {R"({"fonts":[)", 0, "m.json: : not a JSON object"},
    };
    for (const Row& row : rows) {
        // The rows share one sink, so reports of the row before would spoil the count.
        reports.clear();
        const FontManifest m = FontManifest::Parse(row.json, "m.json");
        EXPECT_EQ(m.entries().size(), row.entries) << row.json;
        // An empty expected text starts with its terminating zero, which counts as false and
        // selects the branch for no report.
        if (*row.report) {
            ASSERT_EQ(reports.size(), 1u) << row.json;
            // Only the start is compared, so a report may go on with further detail.
            EXPECT_TRUE(reports[0].starts_with(row.report)) << reports[0];
        } else {
            EXPECT_TRUE(reports.empty()) << row.json;
        }
    }
    reports.clear();
    FontManifest::Load("/nonexistent/fonts.json");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "/nonexistent/fonts.json: cannot read the fonts manifest");
}

TEST(FontManifest, TheGameManifestNamesEveryLanguageFontAndTheDefault) {
    World world;
    std::vector<std::string> reports;
    world.SetErrorSink([&](std::string_view m) { reports.emplace_back(m); });
    const FontManifest m = FontManifest::Load(testing::kManifest);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(m.defaultFont(), "NotoSansKR-Medium");
    for (const char* name :
         {"NotoSansKR-Medium", "Boku2-Bold", "NotoSansThai-Bold", "RobotoCondensed-Regular", "OpenSans-Regular"}) {
        // Looks the names up in the manifest alone, so this holds whether or not the fonts are
        // installed.
        EXPECT_NE(m.Find(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace orin::text
