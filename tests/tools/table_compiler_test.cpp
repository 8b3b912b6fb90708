// The content compiler: cells to bytes, every bad cell reported at its
// position, and the exact round trip between CSV and table files.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/content/b_reader.h"
#include "game/content/binary_writer.h"
#include "game/content/content_records.h"
#include "tools/vela-content/content_builder.h"
#include "tools/vela-content/table_compiler.h"

namespace vela::tool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the exact bytes, line ends included. A file that cannot be opened reads as an
// empty string, so a missing file shows up only in the caller's comparison.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
Bytes ReadBytes(const fs::path& p) {
    const std::string s = ReadText(p);
    return Bytes(s.begin(), s.end());
}
// Replaces what the file held and closes it on return, so a build started next reads the whole
// text.
void WriteText(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}
// Keeps the reported order, which the exact comparisons below depend on. Tests also stream front()
// of this list into assertions; gtest evaluates that only on failure, so the empty list of a good
// result is not touched.
std::vector<std::string> Messages(const CompileResult& r) {
    std::vector<std::string> out;
    for (const Diagnostic& d : r.errors) out.push_back(d.ToString());
    return out;
}

fs::path FixtureSources() { return fs::path(VELA_SOURCE_DIR) / "tests/fixtures/content"; }
// The tables come from the build tree and these tests do not make them: they must be built from
// the sources above before the round trip runs.
fs::path FixtureTables() { return fs::path(VELA_BINARY_DIR) / "fixtures/content"; }
// Deletes what an earlier run left, so the caller starts with an empty folder. Tests running at
// the same time need different names, or one would wipe the other's files.
fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(VELA_TEST_BINARY_DIR) / ("scratch-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One row covers several cell rules: a quoted comma stays inside its text, a doubled quote becomes
// one quote, and spaces around list elements are dropped. Reading the bytes back with the game's
// own ReadRecord ties the compiler to the layout the game expects.
TEST(TableCompiler, CellsBecomeTheRecordsFields) {
    const CompileResult r = CompileTable(
        TableKind::ChatData,
        "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
        "value2,command3,param3,value3,command4,param4,value4,delay\n"
        "10000300,2,4,0,0,true,\" 10000400, 10000500 \",0,0,\"0,2\",0,0,,7,1,\"a \"\"b\"\"\",0,0,,-0.25\n",
        "ChatData1.csv");
    ASSERT_TRUE(r.ok()) << Messages(r).front();
    EXPECT_EQ(r.records, 1u);
    BinaryReader reader(r.bytes);
    ChatData node;
    ASSERT_TRUE(ReadRecord(reader, node));
    // Bytes left over here would mean that the compiler wrote more than the one record holds.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(node.num, 10000300);
    EXPECT_TRUE(node.selectIndexRandom);
    EXPECT_EQ(node.nextIndices.ToVector(), (std::vector<std::uint32_t>{10000400, 10000500}));
    EXPECT_EQ(node.value1, "0,2");
    EXPECT_EQ(node.value3, "a \"b\"");
    // -0.25 is exact in binary, so plain equality is enough.
    EXPECT_EQ(node.delay, -0.25f);
}

// A table file has no header or record count of its own, so no rows means no bytes. An empty
// result is therefore valid, and only ok() tells it from a failed one.
TEST(TableCompiler, HeaderOnlyIsAnEmptyTable) {
    const CompileResult r = CompileTable(TableKind::Events, "num,informationCode\n", "Events.csv");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.bytes.empty());
}

// One faulty table with the full list of errors it must give, in order. An extra error fails the
// case just as a lost one does.
struct BadCase {
    TableKind kind;
    std::string csv;
    std::vector<std::string> errors;
};

TEST(TableCompiler, EveryBadCellIsReportedAtItsPosition) {
    // Columns count from 1 at the start of the cell: in "4000,x,1,1" the x is at 6. A short row is
    // reported at its last cell and a long one at its first surplus cell, so "4001,1,1,1,9" gives
    // 12. A header with the wrong number of columns is reported at its last column in both cases.
    // 2147483648 is one above the largest int. A single plus sign is allowed, so the +4 beside
    // "-+3" gives no error.
    const std::string route = "num,chapter,imageID,titleID\n";
    // A bad list element is reported at the start of its whole cell, opening quote included, with
    // its number counted from 1: "4,,5" fails at element 2. The row ending in -1 gives no error,
    // as these elements are signed; the uint lists of Checkpoint refuse -3. An empty list cell is
    // valid, but an empty element between commas is not.
    const std::string notification = "num,iconCode,contentCodes\n";
    const std::string setting = "num,key,intValue,floatValue,stringValue\n";
    const BadCase cases[] = {
        {TableKind::Route, route + "4000,x,1,1\n4001,1,,1\n",
         {"T.csv:2:6: chapter: expected an int, found \"x\" (not a number)",
          "T.csv:3:8: imageID: expected an int, found \"\" (empty)"}},
        {TableKind::Route, route + "2147483648,1,1,1\n",
         {"T.csv:2:1: num: expected an int, found \"2147483648\" (out of range)"}},
        {TableKind::Route, route + "4000,1,1\n4001,1,1,1,9\n",
         {"T.csv:2:8: row has 3 cells, Route has 4 fields", "T.csv:3:12: row has 5 cells, Route has 4 fields"}},
        {TableKind::Route, route + "4000,1,1,1,9,9,9,9,9\n4001,1,1,1\n",
         {"T.csv:2:12: row has 9 cells, Route has 4 fields"}},
        {TableKind::Route, route + "4000,1,1,1\n4000,2,2,2\n", {"T.csv:3:1: num: id 4000 is already used on line 2"}},
        // A fault in the text itself is shown alone: the cells read from it are not what was meant.
        {TableKind::Route, route + "x,1,1,1\n4001,\"1\"z,1,1\n",
         {"T.csv:3:9: text after the closing quote of a cell"}},
        {TableKind::Route, "num,chapter,titleID,imageID\n",
         {"T.csv:1:13: header: column 3 must be \"imageID\", found \"titleID\"",
          "T.csv:1:21: header: column 4 must be \"titleID\", found \"imageID\""}},
        {TableKind::Route, "num,chapter\n",
         {"T.csv:1:5: header: 2 columns, but Route has 4 fields: num,chapter,imageID,titleID"}},
        {TableKind::Route, "num,chapter,imageID,titleID,a,b,c\n",
         {"T.csv:1:33: header: 7 columns, but Route has 4 fields: num,chapter,imageID,titleID"}},
        {TableKind::Route, "", {"T.csv:1:1: no header row; Route needs: num,chapter,imageID,titleID"}},
        {TableKind::Notification, notification + "1,2,\"3,x\"\n2,2,\"4,,5\"\n3,2,-1\n",
         {"T.csv:2:5: contentCodes: element 2: expected an int, found \"x\" (not a number)",
          "T.csv:3:5: contentCodes: element 2: expected an int, found \"\" (empty)"}},
        {TableKind::Checkpoint,
         "num,routeID,resetID,titleID,char1,stat1,char2,stat2,char3,stat3,char4,stat4,char5,stat5,char6,stat6,char7,"
         "stat7,char8,stat8,events,charaterDisable,historyDisable\n"
         "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-3,,4294967296\n",
         {"T.csv:2:41: events: element 1: expected a uint, found \"-3\" (negative)",
          "T.csv:2:45: historyDisable: element 1: expected a uint, found \"4294967296\" (out of range)"}},
        {TableKind::SettingValue, setting + "1,A,0,1.5.2,\n2,B,0,nan,\n3,C,0,1e40,\n4,D,0,0\u002C5,\n",
         {"T.csv:2:7: floatValue: expected a float, found \"1.5.2\" (not a number)",
          "T.csv:3:7: floatValue: expected a float, found \"nan\" (not finite)",
          "T.csv:4:7: floatValue: expected a float, found \"1e40\" (out of range)",
          "T.csv:5:11: row has 6 cells, SettingValue has 5 fields"}},
        {TableKind::ChatData,
         "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
         "value2,command3,param3,value3,command4,param4,value4,delay\n"
         "10000100,0,1,0,0,yes,,0,0,,0,0,,0,0,,0,0,,1\n",
         {"T.csv:2:18: selectIndexRandom: expected a bool (0, 1, true or false), found \"yes\""}},
        {TableKind::SourceList, "Num,Image\n1,\"bad\"x\n2,\xFF\n",
         {"T.csv:3:3: invalid UTF-8 byte 0xFF"}},
        {TableKind::Route, route + "+-1,1,1,1\n4001,++2,1,1\n4002,1,-+3,+4\n",
         {"T.csv:2:1: num: expected an int, found \"+-1\" (not a number)",
          "T.csv:3:6: chapter: expected an int, found \"++2\" (not a number)",
          "T.csv:4:8: imageID: expected an int, found \"-+3\" (not a number)"}},
        {TableKind::SettingValue, setting + "1,A,0,+-1.5,\n",
         {"T.csv:2:7: floatValue: expected a float, found \"+-1.5\" (not a number)"}},
        {TableKind::SourceList, std::string("Num,Image\n1,ab\0c\n", 17),
         {"T.csv:2:3: Image: a NUL byte at byte 3 of the cell"}},
    };
    for (const BadCase& c : cases) {
        const CompileResult r = CompileTable(c.kind, c.csv, "T.csv");
        EXPECT_FALSE(r.ok()) << c.csv;
        // This holds even where other rows of the table are good, as in the case with the repeated
        // id 4000.
        EXPECT_TRUE(r.bytes.empty()) << "nothing is written for a table with errors";
        EXPECT_EQ(Messages(r), c.errors) << c.csv;
    }
}

TEST(TableCompiler, AMillionBadRowsReportTheFirstHundredAndACountOfTheRest) {
    std::string csv = "num,chapter,imageID,titleID\n";
    for (int i = 0; i < 250; ++i) csv += std::to_string(4000 + i) + ",x,1,1\n";
    const CompileResult r = CompileTable(TableKind::Route, csv, "T.csv");
    ASSERT_EQ(r.errors.size(), CompileResult::kMaxErrors + 1);
    EXPECT_EQ(r.errors[99].ToString(), "T.csv:101:6: chapter: expected an int, found \"x\" (not a number)");
    EXPECT_EQ(r.errors.back().ToString(), "T.csv:102:6: 150 more errors from here on are not shown");

    // Invalid UTF-8 has a lower cap of its own: of 30 bad bytes 20 are listed, and the 21st entry
    // counts the remaining 10.
    std::string bytes = "Num,Image\n";
    for (int i = 0; i < 30; ++i) bytes += std::to_string(i) + ",\xFF\n";
    const CompileResult e = CompileTable(TableKind::SourceList, bytes, "S.csv");
    ASSERT_EQ(e.errors.size(), 21u);
    EXPECT_EQ(e.errors.back().message, "10 more invalid UTF-8 bytes are not shown");
}

// The loose text has a byte order mark, CRLF line ends, a blank line, a quoted number, a plus
// sign, padded cells, TRUE and false for 1 and 0, and 6e-1 for 0.6. None of it may reach the
// bytes, so dumping the loose build must give the canonical text back.
TEST(TableCompiler, LooseFormsBuildTheSameBytesAsTheCanonicalOnes) {
    const std::string canonical =
        "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
        "value2,command3,param3,value3,command4,param4,value4,delay\n"
        "10000100,0,1,0,0,1,\"10000200,10000300\",0,0,,0,0,,0,0,,0,0,,0.6\n"
        "10000200,0,1,0,0,0,,0,0,,0,0,,0,0,,0,0,,1\n";
    const std::string loose =
        "\xEF\xBB\xBFnum,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,"
        "param2,value2,command3,param3,value3,command4,param4,value4,delay\r\n"
        "\"10000100\",+0, 1 ,0,0,TRUE,\" 10000200 , 10000300\",0,0,\"\",0,0,,0,0,,0,0,,6e-1\r\n"
        "\r\n"
        "10000200,0,1,0,0,false,,0,0,,0,0,,0,0,,0,0,,1.000\r\n";
    const CompileResult a = CompileTable(TableKind::ChatData, canonical, "a.csv");
    const CompileResult b = CompileTable(TableKind::ChatData, loose, "b.csv");
    ASSERT_TRUE(a.ok() && b.ok()) << (a.ok() ? Messages(b).front() : Messages(a).front());
    EXPECT_EQ(a.bytes, b.bytes);
    const DumpResult d = DumpTable(TableKind::ChatData, b.bytes, "ChatData1.bytes");
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.csv, canonical);
}

TEST(TableCompiler, FloatsPrintShortestAndReadBackExactly) {
    // The values are the hard ones for printing: fractions with no exact binary form, the smallest
    // subnormal (1e-45), the largest finite float, the smallest normal one and negative zero.
    const float values[] = {0.6f, 0.1f, 1.0f / 3.0f, 1e-45f, 3.4028235e38f, -0.0f, 123456.78f, 1.17549435e-38f};
    BinaryWriter w;
    for (float v : values) {
        SettingValue s;
        // The offset of the record serves as its id. It grows with each record, so the ids differ;
        // a repeated id would make the compile below fail.
        s.num = static_cast<int>(w.size());
        s.floatValue = v;
        w.WriteRecord(s);
    }
    const DumpResult d = DumpTable(TableKind::SettingValue, w.bytes(), "SettingValue.bytes");
    ASSERT_TRUE(d.ok());
    // Shortest form means the fewest digits that still read back to the same float: 0.6, not
    // 0.600000024.
    EXPECT_NE(d.csv.find(",0.6,"), std::string::npos) << d.csv;
    EXPECT_NE(d.csv.find(",-0,"), std::string::npos) << d.csv;
    const CompileResult back = CompileTable(TableKind::SettingValue, d.csv, "SettingValue.csv");
    ASSERT_TRUE(back.ok()) << Messages(back).front();
    // Comparing bytes and not values also catches a lost sign, since -0 == 0 is true for floats.
    EXPECT_EQ(back.bytes, w.bytes());
}

// An Events record is two 4-byte ints. The first 8 bytes make a good record and the single byte
// after them starts a second one that cannot be finished. The good record is not dumped either:
// csv stays empty.
TEST(TableCompiler, DumpOfBadBytesReportsTheRecord) {
    const Bytes bytes = {1, 0, 0, 0, 2, 0, 0, 0, 9};
    const DumpResult d = DumpTable(TableKind::Events, bytes, "Events.bytes");
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.errors[0], "Events.bytes: the record at offset 8 is bad: runs past the end of the file (num at offset "
                           "8 needs 4 bytes, 1 left)");
    EXPECT_TRUE(d.csv.empty());
}

TEST(ContentRoundTrip, EveryFixtureTableDumpsBackToItsSourceAndRebuildsToItsBytes) {
    // Counts the tables checked, so that an empty or wrong fixture folder cannot pass with nothing
    // compared.
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(FixtureSources())) {
        if (entry.path().extension() != ".csv") continue;
        const std::string name = entry.path().stem().string();
        const std::optional<TableKind> kind = KindOfTableFile(name);
        ASSERT_TRUE(kind) << name;
        const Bytes built = ReadBytes(FixtureTables() / (name + ".bytes"));
        const DumpResult dumped = DumpTable(*kind, built, name + ".bytes");
        ASSERT_TRUE(dumped.ok()) << name;
        // Text equality works only while the fixtures are in the canonical form that the dump
        // prints. A fixture with CRLF line ends or spaces around a number would fail here even if
        // it built correctly.
        EXPECT_EQ(dumped.csv, ReadText(entry.path())) << name << ": build then dump";
        const CompileResult rebuilt = CompileTable(*kind, dumped.csv, name + ".csv");
        ASSERT_TRUE(rebuilt.ok()) << name;
        EXPECT_EQ(rebuilt.bytes, built) << name << ": dump then build";
        ++tables;
    }
    EXPECT_GE(tables, 20);
}

// Covers four outcomes in one run: Route builds, End has a bad cell, Chapter1 is not a table name,
// and notes.txt is ignored and counts neither as written nor as failed. The checks on errors[0]
// and errors[1] rely on the sources being taken in name order.
TEST(ContentBuilder, WritesGoodTablesAndReportsBadOnes) {
    const fs::path src = Scratch("builder-src"), out = Scratch("builder-out");
    WriteText(src / "Route.csv", "num,chapter,imageID,titleID\n4000,1,0,0\n");
    WriteText(src / "End.csv", "num,subtitleCode,imageCode,resetID,bgm\n600,601,x,10000100,\n");
    WriteText(src / "Chapter1.csv", "num\n1\n");
    WriteText(src / "notes.txt", "not a table");
    WriteText(out / "End.bytes", "old");
    const BuildReport report = BuildContentDirectory(src, out);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.tablesWritten, 1);
    EXPECT_EQ(report.tablesFailed, 2);
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_NE(report.errors[0].find("Chapter1.csv:1:1: \"Chapter1\" is not a table name"), std::string::npos)
        << report.errors[0];
    EXPECT_NE(report.errors[1].find("End.csv:2:9: imageCode: expected an int, found \"x\""), std::string::npos)
        << report.errors[1];
    // One Route record of four 4-byte ints.
    EXPECT_EQ(ReadBytes(out / "Route.bytes").size(), 16u);
    EXPECT_EQ(ReadText(out / "End.bytes"), "old") << "a failed table leaves the old file alone";
    EXPECT_FALSE(fs::exists(out / "End.bytes.tmp"));
}

// The build hands a table to its file a piece at a time: a table of several
// pieces comes out byte for byte as compiled in memory, and a bad cell after
// the first pieces were written still leaves the old file alone.
TEST(ContentBuilder, ALargeTableIsWrittenWholeOrNotAtAll) {
    const fs::path src = Scratch("builder-large-src"), out = Scratch("builder-large-out");
    std::string csv = HeaderRow(TableKind::Language) + "\n";
    for (int i = 0; i < 12000; ++i) {
        csv += std::to_string(i) + ",KEY_" + std::to_string(i);
        // Each text holds a comma and must be quoted. The id, the key and these 14 texts make the
        // 16 columns of a row.
        for (int c = 0; c < 14; ++c) csv += ",\"line " + std::to_string(i) + ", column " + std::to_string(c) + "\"";
        csv += '\n';
    }
    const CompileResult inMemory = CompileTable(TableKind::Language, csv, "LanguageKOR.csv");
    ASSERT_TRUE(inMemory.ok());
    ASSERT_GT(inMemory.bytes.size(), 2u << 20) << "the table must span several pieces";
    WriteText(src / "LanguageKOR.csv", csv);
    ASSERT_TRUE(BuildContentDirectory(src, out).ok());
    EXPECT_EQ(ReadBytes(out / "LanguageKOR.bytes"), inMemory.bytes);

    // The added row has the right 16 cells, so its only fault is the id x. It comes after 12000
    // good rows, when pieces have already gone to the temporary file.
    WriteText(src / "LanguageKOR.csv", csv + "x,BAD" + std::string(14, ',') + "\n");
    const BuildReport report = BuildContentDirectory(src, out);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(ReadBytes(out / "LanguageKOR.bytes"), inMemory.bytes) << "the failed build kept the last good table";
    EXPECT_FALSE(fs::exists(out / "LanguageKOR.bytes.tmp"));
}

// Runs the vela-content command; its exit status, with stdout and stderr in files.
int RunTool(const std::string& args, const fs::path& dir, std::string& out, std::string& err) {
    const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
    const std::string command =
        std::string("\"") + VELA_CONTENT_EXE + "\" " + args + " >\"" + o.string() + "\" 2>\"" + e.string() + "\"";
    const int status = std::system(command.c_str());
    out = ReadText(o);
    err = ReadText(e);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentTool, BuildAndDumpFromTheCommandLine) {
    // The out folder is not created here: the build command has to make it.
    const fs::path dir = Scratch("cli"), src = dir / "src", out = dir / "out";
    fs::create_directories(src);
    WriteText(src / "Credit.csv", "num,type,content\n1,2,\"Vela, the story\"\n");
    std::string stdoutText, stderrText;
    ASSERT_EQ(RunTool("build \"" + src.string() + "\" \"" + out.string() + "\"", dir, stdoutText, stderrText), 0)
        << stderrText;
    ASSERT_EQ(RunTool("dump \"" + (out / "Credit.bytes").string() + "\"", dir, stdoutText, stderrText), 0)
        << stderrText;
    EXPECT_EQ(stdoutText, "num,type,content\n1,2,\"Vela, the story\"\n");

    // The dump takes the table kind from the file name. This copy has a name that is no table, so
    // the command must fail and ask for --type, and then accept the same bytes once the type is
    // given.
    fs::copy_file(out / "Credit.bytes", dir / "credits-copy.bytes");
    EXPECT_EQ(RunTool("dump \"" + (dir / "credits-copy.bytes").string() + "\"", dir, stdoutText, stderrText), 1);
    EXPECT_NE(stderrText.find("give it with --type"), std::string::npos);
    EXPECT_EQ(RunTool("dump --type Credit \"" + (dir / "credits-copy.bytes").string() + "\"", dir, stdoutText,
                      stderrText), 0);
    EXPECT_EQ(stdoutText, "num,type,content\n1,2,\"Vela, the story\"\n");

    WriteText(src / "Credit.csv", "num,type,content\n1,two,x\n");
    EXPECT_EQ(RunTool("build \"" + src.string() + "\" \"" + out.string() + "\"", dir, stdoutText, stderrText), 1);
    // Compares all of stderr, so the command may print nothing besides the one error line, which
    // starts with the source path.
    EXPECT_EQ(stderrText, (src / "Credit.csv").string() + ":2:3: type: expected an int, found \"two\" (not a number)\n");
}

}  // namespace
}  // namespace vela::tool
