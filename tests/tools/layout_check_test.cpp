// The layout check: a small content set laid out in the sample game's own
// templates and fonts, clean, then with one fault of each kind in a known
// language and box; a box read from its template (narrow it, and the text
// no longer fits); the sample game clean in all fourteen columns; the
// command's exit status and lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// A content folder: four story lines (a left bubble, a system line, a
// choice, a monologue) and UI texts shown on the title and in popups.
struct Fixture {
    std::map<std::string, std::vector<std::string>> rows;

    static Fixture Clean() {
        Fixture f;
        f.rows["ChatData1"] = {NodeRow(10000100, 1, 1, "10000110"), NodeRow(10000110, 0, 5, "10000120"),
                               NodeRow(10000120, 0, 4, "10000130,10000130"), NodeRow(10000130, 0, 2, "")};
        f.rows["Chat1KOR"] = {TextRow(10000100, "Hello"), TextRow(10000110, "Friday night"),
                              TextRow(10000120, "Stay/Go"), TextRow(10000130, "The sea is quiet")};
        f.rows["LanguageKOR"] = {TextRow(0, "Tap to continue"), TextRow(1, "Sound on"),
                                 TextRow(2000, "{0} tickets left")};
        return f;
    }

    void Set(const std::string& table, std::size_t index, std::string row) { rows[table].at(index) = std::move(row); }

    fs::path Write(const std::string& name) const {
        const fs::path dir = fs::path(VELA_TEST_BINARY_DIR) / ("scratch-layout-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [table, lines] : rows) {
            std::ofstream out(dir / (table + ".csv"), std::ios::binary);
            out << (table.rfind("ChatData", 0) == 0 ? kNodeHeader : kTextHeader) << '\n';
            for (const std::string& line : lines) out << line << '\n';
        }
        return dir;
    }
};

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
    // Four story lines (the choice as two buttons, the monologue in its cell
    // and its overlay) and three UI texts, in fourteen languages.
    EXPECT_EQ(report.layouts, (1u + 1u + 2u + 2u + 3u) * 14u);
}

TEST(LayoutCheck, EachFaultIsReportedInItsLanguageAndBox) {
    const std::string longGerman =
        "Tippe irgendwo auf den Bildschirm, um die Geschichte fortzusetzen und die nächste Nachricht zu lesen";
    const std::string longWord(60, 'x');
    struct Case {
        const char* what;
        std::string table;
        std::size_t index;
        std::string row;
        std::string expected;  // the whole finding line
    };
    const std::vector<Case> cases = {
        {"a glyph no face of the chain has", "Chat1KOR", 0, TextRow(10000100, "Hello", {{"THA", "สวัสดี \xEE\x80\x80"}}),
         "Chat1KOR:10000100:THA: no glyph for U+E000 '\xEE\x80\x80' in 'NotoSansThai-Bold' or its fallbacks "
         "(Prefabs/ChatCellPrefabs/ChatCell_NormalDialog_Left:Bubble/Text)"},
        {"the title's message box drops lines", "LanguageKOR", 0, TextRow(0, "Tap to continue", {{"GER", longGerman}}),
         "LanguageKOR:0:GER: overflows its box: 2 of 4 lines fit 800 x 158 "
         "(Prefabs/Main/LoadingUI:MessageBox/ContinueText)"},
        {"a tag the parser leaves as text", "Chat1KOR", 1,
         TextRow(10000110, "Friday night", {{"ENG", "<color=#12>Friday</color> night"}}),
         "Chat1KOR:10000110:ENG: rich-text tag does not parse: <color=#12> "
         "(Prefabs/ChatCellPrefabs/ChatCell_SystemMessage_1:Bubble/Text)"},
        {"a placeholder the translation lacks", "LanguageKOR", 2, TextRow(2000, "{0} tickets left", {{"RUS", "билеты"}}),
         "LanguageKOR:2000:RUS: placeholder {0} of the source is missing"},
        {"a placeholder the source lacks", "LanguageKOR", 2,
         TextRow(2000, "{0} tickets left", {{"ESP", "{0} de {1} boletos"}}),
         "LanguageKOR:2000:ESP: placeholder {1} is not in the source"},
        {"a line of the data that starts with a full stop", "Chat1KOR", 3,
         TextRow(10000130, "The sea is quiet", {{"JPN", "海は静か;。"}}),
         "Chat1KOR:10000130:JPN: line 2 starts where the line may not break: \"海は静か|。\" "
         "(Prefabs/ChatCellPrefabs/ChatCell_MonologDialog_Center:Bubble/Text)"},
        {"a word wider than the choice button", "Chat1KOR", 2, TextRow(10000120, "Stay/Go", {{"IDN", "Stay/" + longWord}}),
         "Chat1KOR:10000120:IDN: line 2 starts where the line may not break: \"xxxxxx|xxxxxx\" "
         "(Prefabs/ChatCellPrefabs/ChatCell_Select_2:Option0/Text)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f = Fixture::Clean();
        f.Set(c.table, c.index, c.row);
        const LayoutCheckReport report = Check(f.Write("fault"));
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
    f.Set("LanguageKOR", 0, TextRow(0, "Tap to continue", {{"FRE", "Touchez n'importe où sur l'écran pour continuer l'histoire"}}));
    const LayoutCheckReport report = Check(f.Write("template"), resources, {"fre", "KOR"});
    ASSERT_EQ(report.findings.size(), 1u) << Lines(report);
    const std::string line = report.findings[0].ToString();
    EXPECT_EQ(line.rfind("LanguageKOR:0:FRE: wider than its box: ", 0), 0u) << line;
    EXPECT_NE(line.find(" of 800 (Prefabs/Main/LoadingUI:MessageBox/ContinueText)"), std::string::npos) << line;
    // Two languages asked for: the other twelve are not laid out.
    EXPECT_EQ(report.layouts, (1u + 1u + 2u + 2u + 3u) * 2u);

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

// The title's page of the German sheet against its golden picture, as the
// renderer's goldens are compared: a pixel differs when a channel is off by
// more than 16, and at most 0.5 % may differ (fonts may move an edge).
// VELA_UPDATE_GOLDEN=1 writes the golden instead.
TEST(LayoutCheck, TheSheetOfAFixtureMatchesItsGolden) {
    Fixture f = Fixture::Clean();
    f.Set("LanguageKOR", 0,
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
    // One page each for the chat, system, choice, monologue, popup and
    // title texts.
    std::vector<std::string> pages;
    for (const fs::directory_entry& e : fs::directory_iterator(options.sheetDir)) pages.push_back(e.path().filename().string());
    std::sort(pages.begin(), pages.end());
    const std::vector<std::string> expected = {"GER_chat_001.png",  "GER_choice_001.png", "GER_monolog_001.png",
                                               "GER_popup_001.png", "GER_system_001.png", "GER_title_001.png"};
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(report.sheets, expected.size());

    orin::render::PixelImage page;
    std::string error;
    ASSERT_TRUE(orin::render::ReadPng(options.sheetDir / "GER_title_001.png", page, error)) << error;
    // The overflowing box is marked: its ground and outline are red.
    long red = 0;
    for (std::size_t i = 0; i + 3 < page.rgba.size(); i += 4) {
        if (page.rgba[i] > 200 && page.rgba[i + 1] < 60 && page.rgba[i + 2] < 60) ++red;
    }
    EXPECT_GT(red, 1000);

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
    f.Set("LanguageKOR", 2, TextRow(2000, "{0} tickets left", {{"TUR", "bilet"}}));
    const fs::path faulty = f.Write("cli-fault");
    EXPECT_EQ(RunTool("layout-check \"" + faulty.string() + "\" --resources \"" + kResources.string() + "\" --lang TUR",
                      faulty, err),
              1);
    EXPECT_NE(err.find("LanguageKOR:2000:TUR: placeholder {0} of the source is missing\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace vela::tool
