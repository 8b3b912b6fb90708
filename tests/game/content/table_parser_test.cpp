// Parsing whole table files into the registry: file order, the first-id
// rules, and bad bytes that end a file without crashing or losing what came
// before.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/content/binary_writer.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "game/content/table_parser.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using testing::CompileCsv;
using testing::LoadCsv;
using TableParsing = testing::WorldWithErrors;
using Bytes = std::vector<std::uint8_t>;

// Feeds small table files to the parser and checks what reaches the registry of the current world.
// The bytes come from compiled CSV text or are written by hand, pass through ParseTable or
// LoadCsv, and end up in the typed dictionaries behind Table::Get(), while problems arrive as text
// at the world's error sink. The loops over bad and truncated files build a fresh world per input,
// because registry and sink belong to a world and a newly constructed world becomes the current
// one. Ids lists a dictionary's ids in enumeration order, so one comparison covers both content
// and order.
std::vector<int> Ids(const auto& dictionary) {
    std::vector<int> ids;
    for (const auto& r : dictionary) ids.push_back(r.NUM());
    return ids;
}

TEST_F(TableParsing, RecordsEnumerateInFileOrder) {
    // The ids are out of numeric order on purpose: a dictionary that sorted its records would give
    // 4000, 4001, 4100 and fail the next check.
    LoadCsv(TableKind::Route, "num,chapter,imageID,titleID\n4100,2,1,1\n4000,1,1,1\n4001,1,1,1\n");
    EXPECT_EQ(Ids(Table::Get().Route), (std::vector<int>{4100, 4000, 4001}));
    EXPECT_EQ(Table::Get().Route.Find(4000)->chapter, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TableParsing, EmptyFileIsATableWithNoRecords) {
    // A buffer of zero bytes ends exactly on a record boundary, so it counts as a complete file
    // with nothing in it and not as a cut one.
    const ParseSummary s = ParseTable(TableKind::Events, TableBuffer{}, "Events.bytes");
    EXPECT_EQ(s.records, 0u);
    EXPECT_FALSE(s.failed);
    EXPECT_TRUE(Table::Get().Events.Empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TableParsing, RepeatedIdInAPlainTableIsReportedAndTheFirstKept) {
    const ParseSummary s =
        LoadCsv(TableKind::SourceList, "Num,Image\n1,Images/a\n2,Images/b\n", "SourceList.bytes");
    // Stops here if the first file did not register both rows, since the checks below rely on id 1
    // already being present.
    ASSERT_EQ(s.registered, 2u);
    // A second file with id 1 again (the compiler refuses it within one file).
    LoadCsv(TableKind::SourceList, "Num,Image\n3,Images/c\n1,Images/other\n", "SourceList.bytes");
    EXPECT_EQ(Table::Get().SourceList.Find(1)->Image, "Images/a");
    // Id 3 comes from the second file and is added after the records of the first, so a repeated
    // id costs that one record and not the whole file.
    EXPECT_EQ(Ids(Table::Get().SourceList), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(errors.size(), 1u);
    // Offset 13 is where the second record starts: the first takes 4 bytes for Num, 1 byte for the
    // string length and 8 bytes for "Images/c".
    EXPECT_EQ(errors[0],
              "SourceList.bytes: record at offset 13: id 1 is already in Table.SourceList; the first one is kept");
}

// Unlike a plain table such as SourceList, these two kinds treat a repeated id as normal: the
// later record is dropped and nothing is reported.
TEST_F(TableParsing, StoryLinesAndNodesKeepTheFirstIdQuietly) {
    const std::string header = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    LoadCsv(TableKind::ChatLanguage, header + "10000100,,first,first,,,,,,,,,,,,\n", "Chat1KOR.bytes");
    LoadCsv(TableKind::ChatLanguage, header + "10000100,,second,second,,,,,,,,,,,,\n", "Chat1ENG.bytes");
    EXPECT_EQ(Table::Get().ChatLanguage.Count(), 1u);
    EXPECT_EQ(Table::Get().ChatLanguage.Find(10000100)->eng, "first");

    const std::string nodes = "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,"
                              "value1,command2,param2,value2,command3,param3,value3,command4,param4,value4,delay\n";
    LoadCsv(TableKind::ChatData, nodes + "10000100,0,1,0,0,0,10000200,0,0,,0,0,,0,0,,0,0,,1\n");
    // Same id with other values, so the type read back tells which row won: 1 from the first file,
    // 5 from this one.
    LoadCsv(TableKind::ChatData, nodes + "10000100,2,5,0,0,0,10000300,0,0,,0,0,,0,0,,0,0,,2\n");
    EXPECT_EQ(Table::Get().ChatData.Count(), 1u);
    EXPECT_EQ(Table::Get().ChatData.Find(10000100)->type, 1);
    EXPECT_TRUE(errors.empty());
}

// Records read their text out of the file's buffer, so a table has to hold on to a buffer for as
// long as one of its records came from it.
TEST_F(TableParsing, RecordsStayValidWhileTheirBufferIsKept) {
    LoadCsv(TableKind::SourceList, "Num,Image\n1,Images/kept\n");
    LoadCsv(TableKind::SourceList, "Num,Image\n1,Images/dropped\n");
    // The second file registered nothing, so its buffer is not kept.
    EXPECT_EQ(Table::Get().SourceList.BufferCount(), 1u);
    // Touching the view reads the kept buffer (ASan would catch a freed one).
    EXPECT_EQ(std::string(Table::Get().SourceList.Find(1)->Image), "Images/kept");
}

// A table of bad files: each one ends reading at the bad record, keeps what
// came before, and reports the file, the record's offset and the field.
struct BadFileCase {
    const char* what;
    TableKind kind;
    // Sits at offset 32 in the finished file, because both helpers below produce two records of 16
    // bytes.
    Bytes tail;               // appended after two good records
    // The complete expected message, compared word for word, so a change to the parser's wording
    // or offsets has to be made here too.
    const char* report;
};

// Each route is four 4-byte integers, 16 bytes, so a tail appended to the result begins at offset
// 32.
Bytes TwoGoodRoutes() {
    BinaryWriter w;
    for (int id : {4000, 4001}) {
        Route r;
        r.num = id;
        r.chapter = 1;
        w.WriteRecord(r);
    }
    return w.Take();
}

// Writes the fields by hand in the order the parser reads them: id, a second integer, then a list
// as a count followed by its elements. With one element that is 4 + 4 + 4 + 4 = 16 bytes, the same
// length as a route.
Bytes TwoGoodNotifications() {
    BinaryWriter w;
    for (int id : {1, 2}) {
        w.WriteInt32(id);
        w.WriteInt32(50);
        const std::int32_t codes[] = {900};
        w.WriteList(std::span<const std::int32_t>(codes));
    }
    return w.Take();
}

TEST_F(TableParsing, BadBytesEndTheFileAndAreReported) {
    // The tails are little-endian. In the first, A2 0F 00 00 is id 4002, which leaves 2 bytes for
    // the 4-byte chapter at offset 36. In the other two, the id and the next integer fill offsets
    // 32 to 39, so the count sits at 40: four FF bytes read as -1, and 9 claims more elements than
    // the single byte after it can hold.
    const BadFileCase cases[] = {
        {"a record cut short", TableKind::Route, {0xA2, 0x0F, 0, 0, 1, 0},
         "Route.bytes: the record at offset 32 runs past the end of the file (chapter at offset 36 needs 4 bytes, "
         "2 left); reading of the file stops"},
        {"a negative list count", TableKind::Notification, {3, 0, 0, 0, 50, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "Notification.bytes: bad record at offset 32: contentCodes at offset 40 has a negative count -1; reading "
         "of the file stops"},
        {"a list count larger than the bytes left", TableKind::Notification, {3, 0, 0, 0, 50, 0, 0, 0, 9, 0, 0, 0, 1},
         "Notification.bytes: bad record at offset 32: contentCodes at offset 40 counts 9 elements, but only 1 "
         "bytes are left; reading of the file stops"},
    };
    for (const BadFileCase& c : cases) {
        // A new world per case starts with an empty registry; otherwise the good ids of the first
        // Notification case would be repeats in the second and the registered count would be
        // wrong.
        orin::World fresh;
        std::vector<std::string> reports;
        fresh.SetErrorSink([&](std::string_view m) { reports.emplace_back(m); });
        // The good records must be of the same kind as the tail, since one file is parsed as a
        // single kind from start to end.
        Bytes bytes = c.kind == TableKind::Route ? TwoGoodRoutes() : TwoGoodNotifications();
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string file = std::string(KindName(c.kind)) + ".bytes";
        const ParseSummary s = ParseTable(c.kind, TableBuffer::Own(bytes), file);
        EXPECT_TRUE(s.failed) << c.what;
        EXPECT_EQ(s.registered, 2u) << c.what << ": the records before the bad one stay";
        // Guards the index below: with no report, reports[0] would read past the end of the
        // vector.
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0], c.report) << c.what;
    }
}

TEST_F(TableParsing, StringLongerThanTheFileIsABadRecord) {
    Bytes bytes = CompileCsv(TableKind::SourceList, "Num,Image\n1,Images/a\n");
    // The string length is stored 7 bits per byte, low bits first, with the high bit meaning that
    // more follows: C8 01 gives 72 + 1 * 128 = 200. The record starts at offset 13, and its 4-byte
    // Num puts the string at 17.
    const Bytes bad = {2, 0, 0, 0, 0xC8, 0x01, 'x', 'y'};   // a 200-byte string with 2 bytes present
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    ParseTable(TableKind::SourceList, TableBuffer::Own(bytes), "SourceList.bytes");
    EXPECT_EQ(Table::Get().SourceList.Count(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "SourceList.bytes: bad record at offset 13: Image at offset 17 is 200 bytes long, but only 2 "
                         "bytes are left; reading of the file stops");
}

TEST_F(TableParsing, EveryKindSurvivesEveryTruncation) {
    // Cut a real file of each kind at every length: never a crash, never an
    // out-of-bounds read (ASan), and only whole records are registered.
    const char* lines = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n"
                        "1,,가,a,b,c,d,e,f,g,h,i,j,k,l,m\n2,,나,n,o,p,q,r,s,t,u,v,w,x,y,z\n";
    const Bytes full = CompileCsv(TableKind::Language, lines);
    // The upper bound is included, so the last pass parses the uncut file and proves that the
    // input itself is good.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        orin::World fresh;
        std::size_t reports = 0;
        fresh.SetErrorSink([&](std::string_view) { ++reports; });
        const ParseSummary s = ParseTable(TableKind::Language,
                                          TableBuffer::Copy(std::span<const std::uint8_t>(full.data(), cut)),
                                          "LanguageKOR.bytes");
        const std::size_t whole = Table::Get().Language.Count();
        EXPECT_EQ(whole, s.registered);
        // A cut inside a record fails with exactly one report, while a cut on the boundary between
        // the two records is a shorter valid file with none. Both are allowed, so the count is
        // tied to the failed flag and not to the cut.
        EXPECT_EQ(reports, s.failed ? 1u : 0u) << cut;
        if (cut == full.size()) {
            EXPECT_EQ(whole, 2u);
            EXPECT_FALSE(s.failed);
        } else if (cut == 0) {
            EXPECT_FALSE(s.failed);
        } else {
            EXPECT_LT(whole, 2u) << cut;
        }
    }
}

TEST_F(TableParsing, ClearingTheChapterTablesReleasesTheirBuffersOnly) {
    const std::string header = "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns\n";
    LoadCsv(TableKind::ChatLanguage, header + "10000100,,a,a,,,,,,,,,,,,\n");
    LoadCsv(TableKind::Language, header + "1,,a,a,,,,,,,,,,,,\n");
    ASSERT_EQ(Table::Get().ChatLanguage.BufferCount(), 1u);
    // Drops the records and the buffers of the chapter's story lines together; the Language table,
    // loaded the same way, must keep its record.
    DataBaseManager::Ins()->tableLoad()->ClearChatDataTables();
    EXPECT_EQ(Table::Get().ChatLanguage.Count(), 0u);
    EXPECT_EQ(Table::Get().ChatLanguage.BufferCount(), 0u);
    EXPECT_EQ(Table::Get().Language.Count(), 1u);
}

TEST_F(TableParsing, RecordsReadAndRegisterThroughTheReadingContract) {
    const Bytes nodes = CompileCsv(TableKind::ChatData,
                                   "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,"
                                   "value1,command2,param2,value2,command3,param3,value3,command4,param4,value4,delay\n"
                                   "10000100,0,1,0,0,0,,4,18,bg_room,0,0,,0,0,,0,0,,1\n");
    const Bytes tags = CompileCsv(TableKind::Tag, "Num,Type,NodeType,Command,Parameter\n3,Int,Animation,Show,History\n");
    ChatData node;
    Tag tag;
    struct Case {
        // Both record types are driven through the base pointer, so the loop depends on nothing
        // but Read, NUM and Regist.
        BReader* record;
        const Bytes* bytes;
        int id;
    };
    for (const Case& c : {Case{&node, &nodes, 10000100}, Case{&tag, &tags, 3}}) {
        BinaryReader reader(*c.bytes);
        ASSERT_TRUE(c.record->Read(reader));
        EXPECT_EQ(c.record->NUM(), c.id);
        EXPECT_TRUE(c.record->Regist());
        // The buffer holds a single record, so a second Read finds no bytes and answers false. The
        // fields from the first Read are still there afterwards, as the checks on tag and node
        // below the loop show.
        EXPECT_FALSE(c.record->Read(reader)) << "nothing left";
    }
    EXPECT_EQ(Table::Get().ChatData.Count(), 1u);
    // No node 10000200 was registered; the answer comes from the value1 column of the earlier node
    // 10000100.
    EXPECT_EQ(DataBaseManager::Ins()->GetBgImage(10000200), "bg_room") << "a node registers through AddChatData";
    EXPECT_EQ(tag.NodeType, "Animation");
    EXPECT_FALSE(node.Regist()) << "a known node id is ignored";
}

TEST_F(TableParsing, EachWorldHasItsOwnRegistry) {
    LoadCsv(TableKind::Route, "num,chapter,imageID,titleID\n4000,1,1,1\n");
    ASSERT_EQ(Table::Get().Route.Count(), 1u);
    {
        // Constructing the second world switches Table::Get() to its empty registry, without
        // touching the records of the first.
        orin::World other;
        EXPECT_EQ(Table::Get().Route.Count(), 0u);
    }
    // Table::Get() follows the current world, so the fixture's world is selected again before its
    // count is read.
    world.MakeCurrent();
    EXPECT_EQ(Table::Get().Route.Count(), 1u);
}

}  // namespace
}  // namespace vela
