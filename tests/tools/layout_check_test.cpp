// The layout check: a small content set laid out in the sample game's own
// templates and fonts, clean, then with one fault of each kind in a known
// language and box (a story line at the largest text size too); a box read
// from its template (narrow it, and the text no longer fits); the sample
// game clean in all fourteen columns; the command's exit status and lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/pixel_image.h"
#include "engine/render/png_file.h"
#include "tools/vela-content/layout_check.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(VELA_SOURCE_DIR) / "assets" / "resources";

constexpr const char* kTextHeader = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns";
constexpr const char* kNodeHeader =
    "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
    "value2,command3,param3,value3,command4,param4,value4,delay";
// The fourteen columns in file order.
const char* const kColumns[] = {"KOR", "ENG", "CNT", "JPN", "THA", "ESP", "RUS",
                                "GER", "FRE", "TUR", "PRT", "IDN", "VNM", "CNS"};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string& cell) {
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A text row: every column `text`, except the languages given.
std::string TextRow(int code, const std::string& text, const std::map<std::string, std::string>& except = {}) {
    std::string row = std::to_string(code) + ",";
    for (const char* column : kColumns) {
        auto it = except.find(column);
        row += "," + Quoted(it == except.end() ? text : it->second);
    }
    return row;
}

std::string NodeRow(int id, int position, int type, const std::string& next) {
    return std::to_string(id) + "," + std::to_string(position) + "," + std::to_string(type) + ",0,0,0,\"" + next +
           "\",0,0,,0,0,,0,0,,0,0,,0.5";
}

// The header of each table the fixture writes.
const std::map<std::string, std::string> kHeaders = {
    {"Achievement", "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode"},
    {"Character", "num,type,nameCode,notiTextID,profileImageCode,wallpaperImageCode,infoTextID"},
    {"Credit", "num,type,content"},
    {"Information", "num,content,Character,type,iconCode"},
};

// A content folder: four story lines (a left bubble, a system line, a
// choice, a monologue), UI texts shown on the title and in popups, an
// achievement (its cell, its sheet and its notice), a main character (its
// cell, its sheet, its affinity notice and a note), the name of the route map's
// first chapter (the real map's cells), the yes and no of the message
// boxes, and two lines of credits.
struct Fixture {
    std::map<std::string, std::vector<std::string>> rows;

    static Fixture Clean() {
        Fixture f;
        f.rows["ChatData1"] = {NodeRow(10000100, 1, 1, "10000110"), NodeRow(10000110, 0, 5, "10000120"),
                               NodeRow(10000120, 0, 4, "10000130,10000130"), NodeRow(10000130, 0, 2, "")};
        f.rows["Chat1KOR"] = {TextRow(10000100, "Hello"), TextRow(10000110, "Friday night"),
                              TextRow(10000120, "Stay/Go"), TextRow(10000130, "The sea is quiet")};
        f.rows["LanguageKOR"] = {TextRow(0, "Tap to continue"), TextRow(1, "Sound on"),
                                 TextRow(24, "Yes"), TextRow(25, "No"),
                                 TextRow(1000, "Mina"), TextRow(1100, "Mina"), TextRow(1200, "Keeper of the light"),
                                 TextRow(1300, "Keeps the lamp lit"),
                                 TextRow(2000, "{0} tickets left"), TextRow(2100, "Night owl"),
                                 TextRow(2200, "Stayed up until the lamp went dark"), TextRow(8500, "Arrival")};
        f.rows["Achievement"] = {"2001,0,2100,0,2200,0"};
        f.rows["Character"] = {"0,0,1000,1100,0,0,1200"};
        f.rows["Credit"] = {"1,2,The Seventh Night", "2,1,Hana Seo"};
        f.rows["Information"] = {"1,1300,0,1,0"};
        return f;
    }

    // Replaces the row of the same number (the first field), or adds it.
    void Set(const std::string& table, std::string row) {
        const std::string key = row.substr(0, row.find(',') + 1);
        for (std::string& old : rows[table]) {
            if (old.rfind(key, 0) == 0) {
                old = std::move(row);
                return;
            }
        }
        rows[table].push_back(std::move(row));
    }

    fs::path Write(const std::string& name) const {
        const fs::path dir = fs::path(VELA_TEST_BINARY_DIR) / ("scratch-layout-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [table, lines] : rows) {
            std::ofstream out(dir / (table + ".csv"), std::ios::binary);
            const auto header = kHeaders.find(table);
            out << (header != kHeaders.end() ? header->second.c_str()
                    : table.rfind("ChatData", 0) == 0 ? kNodeHeader
                                                      : kTextHeader)
                << '\n';
            for (const std::string& line : lines) out << line << '\n';
        }
        return dir;
    }
};

// The clean fixture's texts laid out in one language: the four story lines
// (the choice as two buttons, the monologue in its cell and its overlay),
// each at the template's size and at the largest text size;
// the title's two texts and the popup's one; the achievement's name in its
// cell, on its sheet and in its notice, and its description; the
// character's name in its cell and on its sheet, its notice, its sheet's
// text and its note; the chapter's map cell, reached and not; "yes" on the two kinds of
// message box and "no" on one; two credit lines in the two rolls.
constexpr std::size_t kFixtureTexts = (1 + 1 + 2 + 2) * 2 + 3 + (3 + 1) + (2 + 1 + 1 + 1) + 2 + (2 + 1) + 2 * 2;

LayoutCheckReport Check(const fs::path& content, const fs::path& resources = kResources,
                        std::vector<std::string> languages = {}) {
    LayoutCheckOptions options;
    options.contentDir = content;
    options.resourcesDir = resources;
    options.languages = std::move(languages);
    return RunLayoutCheck(options);
}

std::string Lines(const LayoutCheckReport& report) {
    std::string all;
    for (const std::string& e : report.errors) all += e + "\n";
    for (const LayoutFinding& f : report.findings) all += f.ToString() + "\n";
    return all;
}

TEST(LayoutCheck, TheCleanFixtureIsCleanInEveryLanguage) {
    const LayoutCheckReport report = Check(Fixture::Clean().Write("clean"));
    EXPECT_TRUE(report.ok()) << Lines(report);
    EXPECT_EQ(report.layouts, kFixtureTexts * 14u);
}

TEST(LayoutCheck, EachFaultIsReportedInItsLanguageAndBox) {
    const std::string longGerman =
        "Tippe irgendwo auf den Bildschirm, um die Geschichte fortzusetzen und die nächste Nachricht zu lesen";
    const std::string longWord(60, 'x');
    struct Case {
        const char* what;
        std::string table;
        std::string row;
        std::string expected;  // the whole finding line
        std::vector<std::string> languages = {};  // all fourteen when empty
    };
    const std::vector<Case> cases = {
        {"a glyph no face of the chain has", "Chat1KOR", TextRow(10000100, "Hello", {{"THA", "สวัสดี \xEE\x80\x80"}}),
         "Chat1KOR:10000100:THA: no glyph for U+E000 '\xEE\x80\x80' in 'NotoSansThai-Bold' or its fallbacks "
         "(Prefabs/ChatCellPrefabs/ChatCell_NormalDialog_Left:Bubble/Text)"},
        {"the title's message box drops lines", "LanguageKOR", TextRow(0, "Tap to continue", {{"GER", longGerman}}),
         "LanguageKOR:0:GER: overflows its box: 2 of 4 lines fit 800 x 158 "
         "(Prefabs/Main/LoadingUI:MessageBox/ContinueText)"},
        {"a tag the parser leaves as text", "Chat1KOR",
         TextRow(10000110, "Friday night", {{"ENG", "<color=#12>Friday</color> night"}}),
         "Chat1KOR:10000110:ENG: rich-text tag does not parse: <color=#12> "
         "(Prefabs/ChatCellPrefabs/ChatCell_SystemMessage_1:Bubble/Text)"},
        {"a placeholder the translation lacks", "LanguageKOR", TextRow(2000, "{0} tickets left", {{"RUS", "билеты"}}),
         "LanguageKOR:2000:RUS: placeholder {0} of the source is missing"},
        {"a placeholder the source lacks", "LanguageKOR",
         TextRow(2000, "{0} tickets left", {{"ESP", "{0} de {1} boletos"}}),
         "LanguageKOR:2000:ESP: placeholder {1} is not in the source"},
        {"a line of the data that starts with a full stop", "Chat1KOR",
         TextRow(10000130, "The sea is quiet", {{"JPN", "海は静か;。"}}),
         "Chat1KOR:10000130:JPN: line 2 starts where the line may not break: \"海は静か|。\" "
         "(Prefabs/ChatCellPrefabs/ChatCell_MonologDialog_Center:Bubble/Text)"},
        {"a word wider than the choice button", "Chat1KOR", TextRow(10000120, "Stay/Go", {{"IDN", "Stay/" + longWord}}),
         "Chat1KOR:10000120:IDN: line 2 starts where the line may not break: \"xxxxxx|xxxxxx\" "
         "(Prefabs/ChatCellPrefabs/ChatCell_Select_2:Option0/Text)"},
        {"an achievement's name too long for its list cell", "LanguageKOR",
         TextRow(2100, "Night owl",
                 {{"GER", "Nachteule, die bis zum Morgengrauen wach blieb und das Leuchtfeuer über der ganzen "
                          "Bucht beobachtete"}}),
         "LanguageKOR:2100:GER: overflows its box: 2 of 4 lines fit 684 x 148 (Prefabs/Collections/AchievementCell:Card/Title)"},
        {"an affinity notice too long for the banner", "LanguageKOR",
         TextRow(1100, "Mina", {{"RUS", "Мина, хранительница маяка на северном берегу острова, которая помнит всё"}}),
         "LanguageKOR:1100:RUS: overflows its box: 2 of 3 lines fit 676 x 168 (Prefabs/Managers/NotificationUtility:Text)"},
        {"a word too long for a message box's button", "LanguageKOR",
         TextRow(24, "Yes", {{"GER", "Selbstverständlichkeit"}}),
         "LanguageKOR:24:GER: line 2 starts where the line may not break: \"verstä|ndlich\" "
         "(Prefabs/Popup/PopupMessage_TwoButton:Background/Button1/Text)"},
        {"a chapter name too long for its route-map cell", "LanguageKOR",
         TextRow(8500, "Arrival", {{"JPN", "灯台守の娘が嵐の夜に島へ戻り、誰も知らない古い約束を思い出す章"}}),
         "LanguageKOR:8500:JPN: overflows its box: 4 of 5 lines fit 264 x 180 (Prefabs/Timeline/ChapterTitleCell:Card/Text)"},
        // The note's row stretches across the sheet's notes, narrower than
        // the canvas its template was drawn on: 41 letters fit, where the
        // canvas would have held the 44.
        {"a word wider than a character note", "LanguageKOR",
         TextRow(1300, "x", {{"TUR", std::string(44, 'x')}}),
         "LanguageKOR:1300:TUR: line 2 starts where the line may not break: \"xxxxxx|xxx\" "
         "(Prefabs/Collections/CharacterNoteItem:Card/Text)"},
        {"a credit line the Thai fonts cannot draw", "Credit", "2,1,Hana Seo \xEE\x80\x80",
         "Credit:2:THA: no glyph for U+E000 '\xEE\x80\x80' in 'NotoSansThai-Bold' or its fallbacks "
         "(Prefabs/Outcomes/CreditUI:Scroll/Viewport/Content/Text)",
         {"THA"}},
        {"a word that fits until the text is at its largest", "Chat1KOR",
         TextRow(10000120, "Stay/Go", {{"IDN", "Stay/" + std::string(28, 'x')}}),
         "Chat1KOR:10000120:IDN: line 2 starts where the line may not break: \"xxxxxx|xxxxxx\" "
         "(Prefabs/ChatCellPrefabs/ChatCell_Select_2:Option0/Text at the largest text size)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = Fixture::Clean();
        f.Set(c.table, c.row);
        const LayoutCheckReport report = Check(f.Write("fault"), kResources, c.languages);
        EXPECT_TRUE(report.errors.empty()) << Lines(report);
        ASSERT_FALSE(report.findings.empty()) << c.what;
        // The monologue shows in its cell and in its overlay: the same
        // fault once per box.
        EXPECT_EQ(report.findings.front().ToString(), c.expected) << Lines(report);
        for (const LayoutFinding& finding : report.findings) {
            EXPECT_EQ(finding.id, report.findings.front().id) << Lines(report);
            EXPECT_EQ(finding.lang, report.findings.front().lang) << Lines(report);
        }
    }
}

// The template's box holds: a copy of the resources whose title message box
// lets its text run wide and whose panel title is narrowed.
TEST(LayoutCheck, BoxesComeFromTheTemplates) {
    const fs::path resources = fs::path(VELA_TEST_BINARY_DIR) / "scratch-layout-resources";
    fs::remove_all(resources);
    fs::create_directories(resources / "Prefabs");
    fs::copy(kResources / "Fonts", resources / "Fonts", fs::copy_options::recursive);
    fs::copy(kResources / "Prefabs", resources / "Prefabs", fs::copy_options::recursive);
    fs::copy(kResources / "TimelineData.json", resources / "TimelineData.json");
    const fs::path loading = resources / "Prefabs" / "Main" / "LoadingUI.json";
    nlohmann::json j = nlohmann::json::parse(ReadText(loading));
    for (nlohmann::json& box : j["children"]) {
        if (box.value("name", "") != "MessageBox") continue;
        for (nlohmann::json& text : box["children"]) {
            if (text.value("name", "") != "ContinueText") continue;
            text["components"][0]["fields"]["horizontalOverflow"] = 1;
        }
    }
    std::ofstream(loading) << j.dump(1);

    Fixture f = Fixture::Clean();
    f.Set("LanguageKOR", TextRow(0, "Tap to continue", {{"FRE", "Touchez n'importe où sur l'écran pour continuer l'histoire"}}));
    const LayoutCheckReport report = Check(f.Write("template"), resources, {"fre", "KOR"});
    EXPECT_TRUE(report.errors.empty()) << Lines(report);
    ASSERT_EQ(report.findings.size(), 1u) << Lines(report);
    const std::string line = report.findings[0].ToString();
    EXPECT_EQ(line.rfind("LanguageKOR:0:FRE: wider than its box: ", 0), 0u) << line;
    EXPECT_NE(line.find(" of 800 (Prefabs/Main/LoadingUI:MessageBox/ContinueText)"), std::string::npos) << line;
    // Two languages asked for: the other twelve are not laid out.
    EXPECT_EQ(report.layouts, kFixtureTexts * 2u);

    const LayoutCheckReport missing = Check(f.Write("template"), resources / "nowhere");
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.errors.empty());
    const LayoutCheckReport badLanguage = Check(f.Write("template"), resources, {"XYZ"});
    ASSERT_EQ(badLanguage.errors.size(), 1u);
    EXPECT_EQ(badLanguage.errors[0], "--lang XYZ: not a language of the game (KOR, ENG, JPN, ...)");
}

TEST(LayoutCheck, TheSampleGameIsCleanInAllFourteenColumns) {
    const LayoutCheckReport report = Check(fs::path(VELA_SOURCE_DIR) / "assets" / "content");
    EXPECT_TRUE(report.ok()) << Lines(report);
    EXPECT_GT(report.layouts, 5000u);
}

// Pixels of the sheet's red mark (the outline and caption of a box whose
// text does not fit); a text's own red, brighter, is not one.
long RedPixels(const orin::render::PixelImage& page) {
    long red = 0;
    for (std::size_t i = 0; i + 3 < page.rgba.size(); i += 4) {
        if (std::abs(page.rgba[i] - 219) <= 14 && std::abs(page.rgba[i + 1] - 25) <= 14 &&
            std::abs(page.rgba[i + 2] - 25) <= 14) {
            ++red;
        }
    }
    return red;
}

// The title's page of the German sheet against its golden picture, as the
// renderer's goldens are compared: a pixel differs when a channel is off by
// more than 16, and at most 0.5 % may differ (fonts may move an edge).
// VELA_UPDATE_GOLDEN=1 writes the golden instead.
TEST(LayoutCheck, TheSheetOfAFixtureMatchesItsGolden) {
    Fixture f = Fixture::Clean();
    f.Set("LanguageKOR",
          TextRow(0, "Tap to continue",
                  {{"GER", "Tippe irgendwo auf den Bildschirm, um die Geschichte fortzusetzen und weiterzulesen"}}));
    LayoutCheckOptions options;
    options.contentDir = f.Write("sheet");
    options.resourcesDir = kResources;
    options.languages = {"GER"};
    options.sheetDir = fs::path(VELA_TEST_BINARY_DIR) / "scratch-layout-sheet-pages";
    fs::remove_all(options.sheetDir);
    const LayoutCheckReport report = RunLayoutCheck(options);
    ASSERT_TRUE(report.errors.empty()) << Lines(report);
    ASSERT_EQ(report.findings.size(), 1u) << Lines(report);
    EXPECT_EQ(report.findings[0].ToString().rfind("LanguageKOR:0:GER: overflows its box: ", 0), 0u);
    // A page for each kind of screen the fixture's texts show on.
    std::vector<std::string> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(options.sheetDir)) pages.push_back(e.path().filename().string());
    std::sort(pages.begin(), pages.end());
    const std::vector<std::string> expected = {
        "GER_button_001.png",  "GER_chat_001.png",   "GER_choice_001.png", "GER_collection_001.png",
        "GER_credit_001.png",  "GER_map_001.png",    "GER_monolog_001.png", "GER_notice_001.png",
        "GER_popup_001.png",   "GER_system_001.png", "GER_title_001.png"};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(report.sheets, expected.size());

    orin::render::PixelImage page;
    std::string error;
    ASSERT_TRUE(orin::render::ReadPng(options.sheetDir / "GER_title_001.png", page, error)) << error;
    // The overflowing box is marked: its ground and outline are red; on a
    // clean page nothing is.
    EXPECT_GT(RedPixels(page), 1000);
    orin::render::PixelImage clean;
    ASSERT_TRUE(orin::render::ReadPng(options.sheetDir / "GER_chat_001.png", clean, error)) << error;
    EXPECT_EQ(RedPixels(clean), 0);

    const fs::path golden = fs::path(VELA_SOURCE_DIR) / "tests/tools/golden/layout_sheet_title.png";
    const char* update = std::getenv("VELA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(orin::render::WritePng(golden, page, error)) << error;
        return;
    }
    orin::render::PixelImage want;
    ASSERT_TRUE(orin::render::ReadPng(golden, want, error)) << error << " (VELA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(want.width, page.width);
    ASSERT_EQ(want.height, page.height);
    long differing = 0;
    for (std::size_t i = 0; i + 3 < page.rgba.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(page.rgba[i + c]) - int(want.rgba[i + c])));
        if (worst > 16) ++differing;
    }
    EXPECT_LE(static_cast<double>(differing), 0.005 * page.width * page.height)
        << differing << " pixels differ from " << golden;
}

// Every kind of box is marked when its text does not fit: a bubble and a
// button that grow with their text but not wider than their template lets
// them, as much as the fixed boxes of the map, the collections and the
// credits. Pages without a fault have no red on them.
TEST(LayoutCheck, AnOverflowIsMarkedRedWhateverTheBox) {
    struct Fault {
        const char* page;
        std::string table;
        std::string row;
    };
    const std::vector<Fault> faults = {
        {"GER_chat_001.png", "Chat1KOR", TextRow(10000100, "Hello", {{"GER", std::string(60, 'x')}})},
        {"GER_button_001.png", "LanguageKOR", TextRow(24, "Yes", {{"GER", "Selbstverständlichkeit"}})},
        {"GER_map_001.png", "LanguageKOR",
         TextRow(8500, "Arrival", {{"GER", "Kapitel 1. Die letzte Fähre über die stürmische See nach Hause"}})},
        {"GER_collection_001.png", "LanguageKOR",
         TextRow(2200, "Stayed up until the lamp went dark",
                 {{"GER", "Du bist die ganze Nacht wach geblieben, hast dem Wind über dem Wasser zugehört, die "
                          "Schiffe in der Ferne gezählt und erst geschlafen, als das Leuchtfeuer am Morgen "
                          "erlosch und die Möwen über dem Hafen zu schreien begannen."}})},
        {"GER_credit_001.png", "Credit", "2,1," + std::string(80, 'W')},
    };
    Fixture f = Fixture::Clean();
    for (const Fault& fault : faults) f.Set(fault.table, fault.row);
    LayoutCheckOptions options;
    options.contentDir = f.Write("red");
    options.resourcesDir = kResources;
    options.languages = {"GER"};
    options.sheetDir = fs::path(VELA_TEST_BINARY_DIR) / "scratch-layout-red-pages";
    fs::remove_all(options.sheetDir);
    const LayoutCheckReport report = RunLayoutCheck(options);
    ASSERT_TRUE(report.errors.empty()) << Lines(report);
    std::set<int> faulty;
    for (const LayoutFinding& finding : report.findings) faulty.insert(finding.id);
    EXPECT_EQ(faulty, (std::set<int>{2, 24, 2200, 8500, 10000100})) << Lines(report);
    std::string error;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.page);
        orin::render::PixelImage page;
        ASSERT_TRUE(orin::render::ReadPng(options.sheetDir / fault.page, page, error)) << error;
        EXPECT_GT(RedPixels(page), 1000);
    }
    for (const char* clean : {"GER_system_001.png", "GER_title_001.png", "GER_notice_001.png"}) {
        SCOPED_TRACE(clean);
        orin::render::PixelImage page;
        ASSERT_TRUE(orin::render::ReadPng(options.sheetDir / clean, page, error)) << error;
        EXPECT_EQ(RedPixels(page), 0);
    }
}

int RunTool(const std::string& args, const fs::path& dir, std::string& err) {
    const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
    const std::string command =
        std::string("\"") + VELA_CONTENT_EXE + "\" " + args + " >\"" + o.string() + "\" 2>\"" + e.string() + "\"";
    const int status = std::system(command.c_str());
    err = ReadText(e);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LayoutCheck, TheCommandAnswersOneWithTheLinesOnStderr) {
    Fixture f = Fixture::Clean();
    const fs::path clean = f.Write("cli-clean");
    std::string err;
    EXPECT_EQ(RunTool("layout-check \"" + clean.string() + "\" --resources \"" + kResources.string() + "\"", clean, err), 0)
        << err;
    f.Set("LanguageKOR", TextRow(2000, "{0} tickets left", {{"TUR", "bilet"}}));
    const fs::path faulty = f.Write("cli-fault");
    EXPECT_EQ(RunTool("layout-check \"" + faulty.string() + "\" --resources \"" + kResources.string() + "\" --lang TUR",
                      faulty, err),
              1);
    EXPECT_NE(err.find("LanguageKOR:2000:TUR: placeholder {0} of the source is missing\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace vela::tool
