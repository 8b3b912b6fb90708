// The content lint: a small clean content set with its atlases, then one
// fault at a time, each with the exact lines the author gets; the sample game
// lints clean, and the command answers 1 with the lines on stderr.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/content/table_kind.h"
#include "tools/vela-content/content_lint.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteText(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}
fs::path Scratch(const std::string& name) {
    // The folder is wiped first, because a table or atlas left from an earlier run would be linted
    // along with the new ones. It is not removed after the test, so its files can still be looked
    // at.
    const fs::path dir = fs::path(VELA_TEST_BINARY_DIR) / ("scratch-lint-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A text row (story line or UI text) with the same text in all fourteen columns.
std::string TextRow(int code, const std::string& text) {
    std::string row = std::to_string(code) + ",";
    // Each turn puts the comma before the text, so TextRow(1000, "Ari") is 1000 followed by
    // fourteen times ",Ari". The text is not quoted: a comma in it would shift the columns after
    // it.
    for (int i = 0; i < 14; ++i) row += "," + text;
    return row;
}
// Four slots of three cells each, twelve cells with eleven commas. The last comma opens the
// twelfth, empty cell, and NodeRow adds its own comma before the delay. A slot string passed in
// its place must keep that shape, with quotes around an argument that holds a comma.
constexpr const char* kNoSlots = "0,0,,0,0,,0,0,,0,0,";
// A story node: id, position, type, thumbnail, nameCode, random, next ids, the four slots, delay.
std::string NodeRow(int id, int type, const std::string& next, const std::string& slots = kNoSlots, int position = 0,
                    int thumbnail = 0, int nameCode = 0, int random = 0) {
    // The parameters are not in cell order: type comes second in the call but third in the row.
    // The next ids are quoted, since a list of them has commas and must stay one cell.
    // NodeRow(10000130, 6, "10000140") gives 10000130,0,6,0,0,0,"10000140", then the empty slots
    // and 0.5.
    return std::to_string(id) + "," + std::to_string(position) + "," + std::to_string(type) + "," +
           std::to_string(thumbnail) + "," + std::to_string(nameCode) + "," + std::to_string(random) + ",\"" + next +
           "\"," + slots + ",0.5";
}

// A content folder written from rows, next to its atlas folder. The clean
// set: chapter 1 of six nodes that use a condition with a second way out, a
// two-option choice with a cost list, a picture, a silent blank and a dream;
// every catalogue with one or two records that all resolve.
struct Fixture {
    // Rows are kept as raw CSV text, so a fault can also be something that does not parse. The key
    // is the file name without its extension, and Write derives the header from it.
    std::map<std::string, std::vector<std::string>> tables;   // name -> rows (no header)
    std::map<std::string, std::vector<std::string>> atlases;  // atlas -> sprite names

    // Builds a new value on each call, so a fault put into one fixture cannot reach the next. The
    // records lean on each other by id: changing a row here can add lines to, or take them from,
    // the expected lists below.
    static Fixture Clean() {
        Fixture f;
        // The walk goes from 10000100 to 10000110, which leads to 10000120 or, when its condition
        // fails, to 10000130. Both come together at 10000140 and end at 10000150, which has no
        // next id because it shows outcome 6001. The two options of 10000120 take two next ids
        // each, hence four in its list.
        f.tables["ChatData1"] = {
            NodeRow(10000100, 5, "10000110", "5,8,bgm_sea,4,18,bg_pier,0,0,,0,0,"),
            NodeRow(10000110, 1, "10000120,10000130", "1,1,10,0,0,,0,0,,0,0,", 1, 101, 1000),
            NodeRow(10000120, 4, "10000140,10000140,10000150,10000150", "0,0,\"0,2\",0,0,,0,0,,0,0,"),
            NodeRow(10000130, 6, "10000140"),
            NodeRow(10000140, 0, "10000150"),
            NodeRow(10000150, 5, "", "3,5,6001,0,0,,0,0,,0,0,"),
        };
        // 10000140 has no row on purpose: it is the silent node, and the clean test proves that it
        // needs none. The text of 10000120 holds its options, parted by a slash, and that of
        // 10000130 names a sprite.
        f.tables["Chat1KOR"] = {TextRow(10000100, "The ferry leaves"), TextRow(10000110, "Hello"),
                                TextRow(10000120, "Stay/Go"), TextRow(10000130, "img_pier"),
                                TextRow(10000150, "Night falls")};
        f.tables["LanguageKOR"] = {TextRow(1000, "Ari"),  TextRow(1100, "Ari"),     TextRow(1200, "Profile"),
                                   TextRow(2100, "Name"), TextRow(3100, "Event"),   TextRow(6101, "A dream"),
                                   TextRow(23000, "Pier")};
        // The codes come from the same list the lint uses for the screens, so a code added there
        // gets its text here without a change to the fixture.
        for (const ScreenText& t : ScreenTextCodes()) f.tables["LanguageKOR"].push_back(TextRow(t.code, "Menu"));
        // Both paths name other atlases, yet their sprites are listed under UI below. The set is
        // clean all the same, because a picture is looked up by what follows the last slash, over
        // the atlases together.
        f.tables["SourceList"] = {"101,Thumbnail/face_ari", "1001,ImagesNotAlpha/end_dream"};
        f.tables["Character"] = {"0,0,1000,1100,101,101,1200"};
        // Two records, so that the run is 2000..2001 and a case can move the second one out of it.
        f.tables["Achievement"] = {"2000,0,2100,101,2100,2100", "2001,1001,2100,101,2100,2100"};
        f.tables["History"] = {"23000,1001,2100,23000,2100"};
        f.tables["Events"] = {"10,3100"};
        // Outcome 6001 is what node 10000150 shows. Its subtitle is text 6101, its picture 1001,
        // and it resets to node 10000100.
        f.tables["End"] = {"6001,6101,1001,10000100,"};
        f.tables["Route"] = {"4000,1,1001,2100"};
        // Names route 4000, node 10000100 and text 2100; the last three cells are the event list,
        // here event 10, and the disabled characters and histories, here none.
        f.tables["Checkpoint"] = {"31,4000,10000100,2100,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,10,,"};
        f.tables["Timeline"] = {"1,1,2100,1001,0"};
        f.atlases["UI"] = {"face_ari", "end_dream", "bg_pier", "img_pier", "ui_ic_locked_00", "ui_ti_th_lock_01",
                           "end_ui_lock", "default", "unknown", "bg_default_00"};
        for (const char* a : {"Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail", "ChatViewBg",
                              "Timeline", "Icon"}) {
            // Indexing the map is enough to insert the atlas with an empty sprite list. Write then
            // makes its files; without them the lint would report the atlas as unreadable, as the
            // case that erases Icon shows.
            f.atlases[a];
        }
        return f;
    }

    // Replaces the row whose first cell is `id`.
    void Replace(const std::string& table, int id, const std::string& row) {
        // An unknown table name makes at() throw, which fails the test.
        for (std::string& r : tables.at(table)) {
            // The comma is part of the match, so id 10 does not hit a row that starts with 101.
            // The new row may carry another id, which is how cases move a record or take its old
            // id away.
            if (r.starts_with(std::to_string(id) + ",")) {
                r = row;
                return;
            }
        }
        // Without this, a mistyped id would leave the set clean and show up merely as a puzzling
        // mismatch of the findings.
        ADD_FAILURE() << table << " has no row " << id;
    }

    fs::path content() const { return root / "content"; }
    // Both paths hang on root, so they are meaningful once Write has set it. The layout matters to
    // the command test, which lets the tool find the atlases beside the content folder.
    fs::path atlasDir() const { return root / "resources" / "Atlas"; }

    // Overwrites the files of the current tables and atlases but deletes nothing, so a fixture
    // that has lost a table or an atlas needs a fresh folder. A failed ASSERT returns from this
    // function alone; the caller carries on.
    void Write(const fs::path& dir) {
        root = dir;
        fs::create_directories(content());
        fs::create_directories(atlasDir());
        for (const auto& [name, rows] : tables) {
            const std::optional<TableKind> kind = KindOfTableFile(name);
            ASSERT_TRUE(kind) << name;
            std::string text = HeaderRow(*kind) + "\n";
            for (const std::string& r : rows) text += r + "\n";
            WriteText(content() / (name + ".csv"), text);
        }
        for (const auto& [name, sprites] : atlases) {
            std::string json = "{\"name\": \"" + name + "\", \"texture\": \"" + name + ".png\", \"sprites\": [";
            for (std::size_t i = 0; i < sprites.size(); ++i) {
                // The comma goes before each sprite but the first. The rectangles are all the same
                // 8 by 8 corner, which lies inside the 16 by 16 page; names are put in unescaped,
                // so they must hold no quotes or backslashes.
                json += (i ? ", " : "") + std::string("{\"name\": \"") + sprites[i] + "\", \"rect\": [0, 0, 8, 8]}";
            }
            WriteText(atlasDir() / (name + ".json"), json + "]}");
            WritePage(atlasDir() / (name + ".png"));
        }
    }

    static void WritePage(const fs::path& file) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 16;
        image.height = 16;
        image.format = PNG_FORMAT_RGBA;
        // Four bytes for each of the 256 pixels, 1024 in all, as PNG_FORMAT_RGBA needs.
        const std::vector<std::uint8_t> pixels(16 * 16 * 4, 0x80);
        // The row stride of 0 tells libpng that the rows are tightly packed. The call returns 0 on
        // failure and leaves the reason in image.message.
        ASSERT_NE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr), 0) << image.message;
    }

    fs::path root;
};

// Takes the fixture by reference because Write sets its root, which callers use afterwards to
// build the expected paths. The lines are sorted so that tests do not depend on the order in which
// the lint makes its checks.
std::vector<std::string> Lint(Fixture& f, const std::string& name) {
    f.Write(Scratch(name));
    std::vector<std::string> lines = LintContentDirectory(f.content(), f.atlasDir()).lines;
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The ground for the cases below: they compare whole lists, so a finding in the clean set would
// turn up in each of them.
TEST(ContentLint, TheCleanFixtureHasNoFindings) {
    Fixture f = Fixture::Clean();
    EXPECT_EQ(Lint(f, "clean"), std::vector<std::string>{});
}

struct LintCase {
    const char* name;
    std::function<void(Fixture&)> fault;
    // A case may list its lines in field order, as the long catalogue case does, since the test
    // sorts them again before comparing.
    std::vector<std::string> expected;   // sorted; "{atlas}" stands for the atlas folder
};

// The lists must be equal, so a fault that sets off an additional finding fails its case just as a
// missing line does.
TEST(ContentLint, EachFaultGivesItsLines) {
    const std::vector<LintCase> cases = {
        {"next id names no node", [](Fixture& f) { f.Replace("ChatData1", 10000130, NodeRow(10000130, 6, "10000999")); },
         {"ChatData1:10000130: next id 10000999 names no node"}},
        {"a node nothing leads to",
         [](Fixture& f) { f.tables["ChatData1"].push_back(NodeRow(10000900, 0, "10000150")); },
         {"ChatData1:10000900: no path reaches the node from 10000100"}},
        {"a second next id behind conditions that cannot fail is never taken",
         [](Fixture& f) {
             // Without the condition in slot 1 the first next id is always taken, which cuts off
             // 10000130. 10000140 stays reachable through 10000120, so one line is expected.
             f.Replace("ChatData1", 10000110, NodeRow(10000110, 1, "10000120,10000130", kNoSlots, 1, 101, 1000));
         },
         {"ChatData1:10000130: no path reaches the node from 10000100"}},
        {"a random node reaches every id",
         [](Fixture& f) {
             // The same row with random set to 1, the last argument. Now both next ids can come up
             // without a condition, and nothing is reported.
             f.Replace("ChatData1", 10000110, NodeRow(10000110, 1, "10000120,10000130", kNoSlots, 1, 101, 1000, 1));
         },
         {}},
        {"a comparison can fail with one next id",
         [](Fixture& f) { f.Replace("ChatData1", 10000130, NodeRow(10000130, 6, "10000140", "9,10,\"0,50\",0,0,,0,0,,0,0,")); },
         {"ChatData1:10000130: a condition can fail but the node lists fewer than two next ids"}},
        {"a comparison that is not a pair always fails",
         [](Fixture& f) { f.Replace("ChatData1", 10000130, NodeRow(10000130, 6, "10000140", "9,10,50,0,0,,0,0,,0,0,")); },
         {"ChatData1:10000130: a condition can fail but the node lists fewer than two next ids",
          "ChatData1:10000130: slot 1: Is Character: \"50\" is not a pair of numbers"}},
        {"an option too many in one column",
         [](Fixture& f) {
             std::string row = TextRow(10000120, "Stay/Go");
             // The 15 characters are the first two text cells with the comma between them. Only
             // eng gets the third option; the other thirteen columns keep two.
             row.replace(row.find("Stay/Go,Stay/Go"), 15, "Stay/Go,Stay/Go/Run");   // kor, then eng
             f.Replace("Chat1KOR", 10000120, row);
         },
         {"ChatData1:10000120: Select has 3 options in column eng, needs 2"}},
        {"a cost list shorter than the options",
         [](Fixture& f) {
             // The third cell of slot 1 holds the cost list. Here it is a single 0, one cost type
             // for two options.
             f.Replace("ChatData1", 10000120, NodeRow(10000120, 4, "10000140,10000140,10000150,10000150", "0,0,0,0,0,,0,0,,0,0,"));
         },
         {"ChatData1:10000120: cost list \"0\" does not give one cost type for each of the 2 options"}},
        {"a cost that is not a cost type",
         [](Fixture& f) {
             // The list has the right length and both pieces are numbers, so the finding is about
             // the value 7 itself.
             f.Replace("ChatData1", 10000120,
                       NodeRow(10000120, 4, "10000140,10000140,10000150,10000150", "0,0,\"0,7\",0,0,,0,0,,0,0,"));
         },
         {"ChatData1:10000120: cost type 7 is not a cost type (0 to 4)"}},
        {"a piece of the cost list that is not a number",
         [](Fixture& f) {
             // Two pieces for two options, but x is not a number, so the list as a whole is
             // reported, with the same words as one of the wrong length.
             f.Replace("ChatData1", 10000120,
                       NodeRow(10000120, 4, "10000140,10000140,10000150,10000150", "0,0,\"0,x\",0,0,,0,0,,0,0,"));
         },
         {"ChatData1:10000120: cost list \"0,x\" does not give one cost type for each of the 2 options"}},
        {"a two-option choice with one next id per option",
         [](Fixture& f) {
             // The next ids are valid nodes; it is their number that is wrong, since two options
             // need two each.
             f.Replace("ChatData1", 10000120, NodeRow(10000120, 4, "10000140,10000150", "0,0,\"0,2\",0,0,,0,0,,0,0,"));
         },
         {"ChatData1:10000120: Select lists 2 next ids, needs 4"}},
        {"an outcome with no End record",
         [](Fixture& f) { f.Replace("ChatData1", 10000150, NodeRow(10000150, 5, "", "3,5,6009,0,0,,0,0,,0,0,")); },
         {"ChatData1:10000150: slot 1: Show Dream: outcome 6009 has no End record"}},
        {"an outcome node that goes on",
         [](Fixture& f) { f.Replace("ChatData1", 10000150, NodeRow(10000150, 5, "10000100", "3,5,6001,0,0,,0,0,,0,0,")); },
         {"ChatData1:10000150: an outcome node must end the walk (no next id), or the next node replaces the reset node"}},
        {"a death whose title has no text",
         [](Fixture& f) { f.Replace("ChatData1", 10000150, NodeRow(10000150, 5, "", "3,6,6001,0,0,,0,0,,0,0,")); },
         {"ChatData1:10000150: death title 6001 has no Language record"}},
        {"an End record resetting to no node",
         [](Fixture& f) { f.Replace("End", 6001, "6001,6101,1001,20000100,"); },
         {"End:6001: resetID 20000100 names no node"}},
        {"a checkpoint restarting at no node",
         [](Fixture& f) { f.Replace("Checkpoint", 31, "31,4000,10000990,2100,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,10,,"); },
         {"Checkpoint:31: resetID 10000990 names no node"}},
        {"a picture code with no SourceList entry",
         [](Fixture& f) { f.Replace("Character", 0, "0,0,1000,1100,999,101,1200"); },
         {"Character:0: profileImageCode 999 has no SourceList entry"}},
        {"a speaker picture with no SourceList entry",
         [](Fixture& f) {
             f.Replace("ChatData1", 10000110, NodeRow(10000110, 1, "10000120,10000130", "1,1,10,0,0,,0,0,,0,0,", 1, 102, 1000));
         },
         {"ChatData1:10000110: thumbnail 102 has no SourceList entry"}},
        {"a SourceList sprite that no atlas holds",
         [](Fixture& f) { f.Replace("SourceList", 101, "101,Thumbnail/face_zed"); },
         {"SourceList:101: picture \"Thumbnail/face_zed\" has no sprite \"face_zed\" in the atlases"}},
        {"a story picture and a background that no atlas holds",
         [](Fixture& f) {
             // Two pictures reached by different ways: a picture node takes the sprite name from
             // its story line, a background from the argument of its slot.
             f.Replace("Chat1KOR", 10000130, TextRow(10000130, "img_gone"));
             f.Replace("ChatData1", 10000100, NodeRow(10000100, 5, "10000110", "5,8,bgm_sea,4,18,bg_gone,0,0,,0,0,"));
         },
         {"ChatData1:10000100: slot 2: Set Background: background \"bg_gone\" has no sprite \"bg_gone\" in the atlases",
          "ChatData1:10000130: picture \"img_gone\" has no sprite \"img_gone\" in the atlases"}},
        {"a lock picture of the screens that no atlas holds",
         [](Fixture& f) { std::erase(f.atlases["UI"], "end_ui_lock"); },
         {"Screens:ENDING_LOCK_IMG: picture \"Images/end_ui_lock\" has no sprite \"end_ui_lock\" in the atlases"}},
        {"a text code with no Language record",
         [](Fixture& f) { f.Replace("Route", 4000, "4000,1,1001,9999"); },
         {"Route:4000: titleID 9999 has no Language record"}},
        {"a text the screens fetch by a built-in code",
         [](Fixture& f) { f.Replace("LanguageKOR", 208, TextRow(209, "Menu")); },
         {"Screens:STORE: text code 208 has no Language record"}},
        {"a UI text empty in one column",
         [](Fixture& f) {
             std::string row = TextRow(1000, "Ari");
             // The 20 characters are five times ",Ari". Writing four back and then a bare comma
             // leaves the fifth text cell empty and the nine after it in their columns.
             row.replace(row.find(",Ari,Ari,Ari,Ari,Ari"), 20, ",Ari,Ari,Ari,Ari,");   // kor eng cnt jpn, tha empty
             f.Replace("LanguageKOR", 1000, row);
         },
         {"LanguageKOR:1000: empty in column tha"}},
        {"a story line empty in the last column",
         [](Fixture& f) {
             std::string row = TextRow(10000100, "The ferry leaves");
             // Cuts the last text but leaves the comma before it, so the fourteenth cell is still
             // there and is empty, not missing.
             row.resize(row.size() - std::string("The ferry leaves").size());
             f.Replace("Chat1KOR", 10000100, row);
         },
         {"Chat1KOR:10000100: empty in column cns"}},
        {"a spoken node without its line; silent nodes need none",
         [](Fixture& f) { std::erase(f.tables["Chat1KOR"], TextRow(10000110, "Hello")); },
         {"ChatData1:10000110: a NormalDialog node needs a story line in Chat1KOR"}},
        {"an achievement outside the run from 2000",
         [](Fixture& f) { f.Replace("Achievement", 2001, "2005,1001,2100,101,2100,2100"); },
         {"Achievement:2005: outside the achievement run 2000..2001 (ids follow each other from 2000)"}},
        {"a history entry outside the run from 23000",
         [](Fixture& f) {
             // There is one record, so the run is 23000..23000 and the id 23001 lies just past it.
             // The title code stays 23000, whose text still exists.
             f.Replace("History", 23000, "23001,1001,2100,23000,2100");
             f.tables["LanguageKOR"].push_back(TextRow(23001, "Pier"));
         },
         {"History:23001: outside the history run 23000..23000 (ids follow each other from 23000)"}},
        {"a node filed in another chapter's table and a repeated id",
         [](Fixture& f) {
             // An id that starts with 2 belongs to chapter 2, so the copy in ChatData1 is
             // misplaced and the one in ChatData2 is the repeat. The clean set has no ChatData2;
             // indexing the map creates it, and Write then makes its file. The node is of type 0,
             // which needs no story line.
             f.tables["ChatData1"].push_back(NodeRow(20000100, 0, ""));
             f.tables["ChatData2"].push_back(NodeRow(20000100, 0, ""));
         },
         {"ChatData1:20000100: the id belongs in ChatData2",
          "ChatData2:20000100: the id is given twice (also in ChatData1)"}},
        {"every catalogue code and id list naming nothing, each under its own field",
         [](Fixture& f) {
             // Each wrong code is used once: 901 to 908 where a picture is meant, 911 to 971 where
             // a text is. A field checked under another field's name would therefore show in the
             // lines. The records keep their ids, so references to them still resolve and add
             // nothing.
             f.Replace("Achievement", 2000, "2000,901,911,902,912,913");
             f.Replace("Character", 0, "0,0,921,922,903,904,923");
             f.Replace("History", 23000, "23000,905,931,932,933");
             f.Replace("Events", 10, "10,941");
             f.Replace("End", 6001, "6001,951,906,10000100,");
             f.Replace("Route", 4000, "4000,1,907,961");
             f.Replace("Timeline", 1, "1,1,971,908,0");
             // Event 10 in the quoted list still exists and is not reported; 77 beside it is,
             // which shows that the list is checked piece by piece.
             f.Replace("Checkpoint", 31, "31,4000,10000100,2100,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"10,77\",5,24000");
         },
         {"Achievement:2000: imageCode 901 has no SourceList entry",
          "Achievement:2000: exclusiveThumbnail 902 has no SourceList entry",
          "Achievement:2000: informationCode 911 has no Language record",
          "Achievement:2000: discriptionCode 912 has no Language record",
          "Achievement:2000: HintCode 913 has no Language record",
          "Character:0: nameCode 921 has no Language record",
          "Character:0: notiTextID 922 has no Language record",
          "Character:0: infoTextID 923 has no Language record",
          "Character:0: profileImageCode 903 has no SourceList entry",
          "Character:0: wallpaperImageCode 904 has no SourceList entry",
          "History:23000: imageCode 905 has no SourceList entry",
          "History:23000: informationCode 931 has no Language record",
          "History:23000: titleCode 932 has no Language record",
          "History:23000: hintCode 933 has no Language record",
          "Events:10: informationCode 941 has no Language record",
          "End:6001: subtitleCode 951 has no Language record",
          "End:6001: imageCode 906 has no SourceList entry",
          "Route:4000: titleID 961 has no Language record",
          "Route:4000: imageID 907 has no SourceList entry",
          "Timeline:1: titleID 971 has no Language record",
          "Timeline:1: imageID 908 has no SourceList entry",
          "Checkpoint:31: event 77 has no Events record",
          "Checkpoint:31: charaterDisable 5 has no Character record",
          "Checkpoint:31: historyDisable 24000 has no History record"}},
        {"an atlas that is missing",
         [](Fixture& f) { f.atlases.erase("Icon"); },
         {"Atlas:Icon: cannot read {atlas}/Icon.json"}},
    };
    for (const LintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clean set for each case, so the faults do not add up.
        Fixture f = Fixture::Clean();
        c.fault(f);
        std::string name = c.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        // The case name, with dashes for spaces and cut to 40 characters, names the folder. Two
        // names with the same beginning would merely share it in turn, as Scratch empties it
        // first.
        const std::vector<std::string> found = Lint(f, name.substr(0, 40));
        std::vector<std::string> expected;
        for (std::string e : c.expected) {
            // This must come after Lint, which sets the root that atlasDir() is built on. The 7 is
            // the length of "{atlas}".
            if (const std::size_t at = e.find("{atlas}"); at != std::string::npos) e.replace(at, 7, f.atlasDir().string());
            expected.push_back(e);
        }
        // Sorted after the folder has been filled in, because the real path can sort differently
        // from the placeholder.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST(ContentLint, ASourceThatDoesNotCompileIsReportedAtItsCell) {
    Fixture f = Fixture::Clean();
    f.Replace("Route", 4000, "4000,one,1001,2100");
    const std::vector<std::string> found = Lint(f, "compile");
    // The route is gone from the set, so what named it is reported too.
    ASSERT_FALSE(found.empty());
    // Looks for the two lines one by one instead of comparing the whole list, so further findings
    // that follow from the lost route do not matter.
    EXPECT_NE(std::find(found.begin(), found.end(),
                        (f.content() / "Route.csv").string() + ":2:6: chapter: expected an int, found \"one\" (not a number)"),
              found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "Checkpoint:31: routeID 4000 has no Route record"), found.end());
}

TEST(ContentLint, TheSampleGameLintsClean) {
    const fs::path assets = fs::path(VELA_SOURCE_DIR) / "assets";
    const LintReport report = LintContentDirectory(assets / "content", assets / "resources/Atlas");
    std::string all;
    // The lines are joined so that a failure prints all the findings at once.
    for (const std::string& line : report.lines) all += line + "\n";
    EXPECT_TRUE(report.ok()) << all;
}

// Runs vela-content; its exit status, with stderr in a string.
int RunTool(const std::string& args, const fs::path& dir, std::string& err) {
    // Both streams go to files in `dir`, which must exist. A later call with the same folder
    // overwrites them.
    const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
    // The paths are quoted for the shell, but `args` goes in as it is, so callers put quotes
    // around the paths they pass.
    const std::string command =
        std::string("\"") + VELA_CONTENT_EXE + "\" " + args + " >\"" + o.string() + "\" 2>\"" + e.string() + "\"";
    const int status = std::system(command.c_str());
    err = ReadText(e);
    // std::system returns a wait status, from which the exit code has to be taken. A run that did
    // not exit normally gives -1, which matches neither of the answers 0 and 1 the test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentLint, TheCommandAnswersOneOnFindingsAndFindsTheAtlasesBesideTheContent) {
    Fixture f = Fixture::Clean();
    f.Replace("Route", 4000, "4000,1,1001,9999");
    // Writes the set without linting it here, since the tool is to do that in its own process.
    f.Write(Scratch("cli"));
    std::string err;
    // No --atlas-dir: the atlases are found at DIR/../resources/Atlas.
    EXPECT_EQ(RunTool("lint \"" + f.content().string() + "\"", f.root, err), 1);
    // The whole of stderr is compared, so the tool may print nothing there but the finding and its
    // line break.
    EXPECT_EQ(err, "Route:4000: titleID 9999 has no Language record\n");

    f.Replace("Route", 4000, "4000,1,1001,2100");
    // Goes over the same folder without emptying it. That is enough, because the set has the same
    // files as before and each is rewritten.
    f.Write(f.root);
    // The other way to the atlases, named outright; with the row put back, the answer is 0 and
    // stderr stays empty.
    EXPECT_EQ(RunTool("lint \"" + f.content().string() + "\" --atlas-dir \"" + f.atlasDir().string() + "\"", f.root, err), 0);
    EXPECT_EQ(err, "");

    const fs::path assets = fs::path(VELA_SOURCE_DIR) / "assets";
    // The sample game has the same layout, content beside resources/Atlas, so the tool finds its
    // atlases without the option. On failure the findings are printed from err.
    EXPECT_EQ(RunTool("lint \"" + (assets / "content").string() + "\"", f.root, err), 0) << err;
}

}  // namespace
}  // namespace vela::tool
