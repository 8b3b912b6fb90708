// Each record type's fields in storage order, checked against the field
// lists written out by hand, and the fixed record sizes the file format has.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/content/b_reader.h"
#include "game/content/binary_writer.h"
#include "game/content/content_records.h"
#include "game/content/table_kind.h"
#include "tools/vela-content/table_compiler.h"

namespace vela {
namespace {

// Pins down the binary record format from several sides: the column order of each table kind, the
// smallest size of a record, and the values read back from bytes written by hand. The hand-written
// bytes go through BinaryWriter's single-value calls and not WriteRecord, because a wrong field
// order shared by writer and reader would otherwise cancel out. The last tests fix which file
// names belong to which record type and the order in which the loaders are listed. No state passes
// from one test to another.
struct HeaderCase {
    TableKind kind;
    const char* fields;
};

TEST(RecordLayout, FieldsInStorageOrder) {
    // The rows are compared as whole strings, so order, spelling and letter case all count: PR
    // begins with Num, Route with num.
    const HeaderCase cases[] = {
        {TableKind::Achievement, "num,imageCode,informationCode,exclusiveThumbnail,discriptionCode,HintCode"},
        {TableKind::Character, "num,type,nameCode,notiTextID,profileImageCode,wallpaperImageCode,infoTextID"},
        {TableKind::ChatData,
         "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
         "value2,command3,param3,value3,command4,param4,value4,delay"},
        {TableKind::ChatLanguage, "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns"},
        {TableKind::Checkpoint,
         "num,routeID,resetID,titleID,char1,stat1,char2,stat2,char3,stat3,char4,stat4,char5,stat5,char6,stat6,char7,"
         "stat7,char8,stat8,events,charaterDisable,historyDisable"},
        {TableKind::Credit, "num,type,content"},
        {TableKind::End, "num,subtitleCode,imageCode,resetID,bgm"},
        {TableKind::Events, "num,informationCode"},
        {TableKind::History, "num,imageCode,informationCode,titleCode,hintCode"},
        {TableKind::Information, "num,content,Character,type,iconCode"},
        {TableKind::Language, "num,content,kor,eng,cnt,jpn,tha,esp,rus,ger,fre,tur,prt,idn,vnm,cns"},
        {TableKind::Notification, "num,iconCode,contentCodes"},
        {TableKind::PR, "Num,Type,Key,Value,Comment"},
        {TableKind::Prologue, "num,titleCode,subtitleCode,imageCode,bgm"},
        {TableKind::Route, "num,chapter,imageID,titleID"},
        {TableKind::SettingValue, "num,key,intValue,floatValue,stringValue"},
        {TableKind::SourceList, "Num,Image"},
        {TableKind::Tag, "Num,Type,NodeType,Command,Parameter"},
        {TableKind::Timeline, "num,chapter,titleID,imageID,type"},
    };
    // A table kind added to the enum without a row here fails at this line, before the comparison
    // could pass over it unseen.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kTableKindCount));
    for (const HeaderCase& c : cases) EXPECT_EQ(tool::HeaderRow(c.kind), c.fields) << KindName(c.kind);
}

TEST(RecordLayout, FixedRecordSizes) {
    // These records hold only four-byte fields, so the size is the field count times four:
    // Achievement has 6 and takes 24 bytes, Character has 7 and takes 28.
    EXPECT_EQ(MinimumRecordBytes<Achievement>(), 24u);
    EXPECT_EQ(MinimumRecordBytes<Character>(), 28u);
    EXPECT_EQ(MinimumRecordBytes<Events>(), 8u);
    EXPECT_EQ(MinimumRecordBytes<History>(), 20u);
    EXPECT_EQ(MinimumRecordBytes<Information>(), 20u);
    EXPECT_EQ(MinimumRecordBytes<Route>(), 16u);
    EXPECT_EQ(MinimumRecordBytes<Timeline>(), 20u);

    // A checkpoint with three empty lists: 20 ints and three zero counts.
    BinaryWriter writer;
    writer.WriteRecord(Checkpoint{});
    // 20 * 4 bytes for the ints and 3 * 4 for the counts make 92. An empty list still costs its
    // count, which is why the minimum size below equals a default record as written.
    EXPECT_EQ(writer.size(), 92u);
    EXPECT_EQ(MinimumRecordBytes<Checkpoint>(), 92u);
}

TEST(RecordLayout, StoryNodeReadsItsFieldsInOrder) {
    // Written field by field in the documented order, not through the schema.
    BinaryWriter w;
    w.WriteInt32(10000300);   // num
    w.WriteInt32(2);          // position
    w.WriteInt32(4);          // type
    w.WriteInt32(12);         // thumbnail
    w.WriteInt32(403);        // nameCode
    // The bool takes a single byte, so the fields after it no longer start at multiples of four.
    w.WriteBoolean(true);     // selectIndexRandom
    const std::uint32_t next[] = {10000400, 10000500};
    w.WriteList(std::span<const std::uint32_t>(next));
    // Each slot gets its own numbers, for example 30, 31 and "value3" for slot 3, so that fields
    // swapped within a slot or between slots give a wrong value below.
    for (int slot = 1; slot <= 4; ++slot) {
        w.WriteInt32(slot * 10);        // command
        w.WriteInt32(slot * 10 + 1);    // param
        w.WriteString("value" + std::to_string(slot));
    }
    w.WriteSingle(1.25f);     // delay

    BinaryReader reader(w.bytes());
    ChatData node;
    ASSERT_TRUE(node.Read(reader));
    // Reading must use up the bytes exactly; a field left out of the schema would leave some over.
    EXPECT_TRUE(reader.AtEnd());
    // Both accessors answer with the stored num.
    EXPECT_EQ(node.NUM(), 10000300);
    EXPECT_EQ(node.Num(), 10000300);
    EXPECT_EQ(node.position, 2);
    EXPECT_EQ(node.type, 4);
    EXPECT_EQ(node.thumbnail, 12);
    EXPECT_EQ(node.nameCode, 403);
    EXPECT_TRUE(node.selectIndexRandom);
    EXPECT_EQ(node.nextIndices.ToVector(), (std::vector<std::uint32_t>{10000400, 10000500}));
    EXPECT_EQ(node.command1, 10);
    EXPECT_EQ(node.param1, 11);
    EXPECT_EQ(node.value1, "value1");
    EXPECT_EQ(node.command2, 20);
    EXPECT_EQ(node.param2, 21);
    EXPECT_EQ(node.value2, "value2");
    EXPECT_EQ(node.command3, 30);
    EXPECT_EQ(node.value3, "value3");
    EXPECT_EQ(node.command4, 40);
    EXPECT_EQ(node.param4, 41);
    EXPECT_EQ(node.value4, "value4");
    // 1.25 has an exact float form, so plain equality holds after the round trip.
    EXPECT_EQ(node.delay, 1.25f);
}

TEST(RecordLayout, EmptyNextIndicesIsOneZeroCount) {
    ChatData node;
    node.num = 10000100;
    BinaryWriter w;
    w.WriteRecord(node);
    // num, position, type, thumbnail, nameCode (20 bytes), the bool, then the count.
    const auto& b = w.bytes();
    // Keeps the range taken below inside the buffer. A failed ASSERT leaves the test before the
    // iterators are formed.
    ASSERT_GE(b.size(), 25u + 4u + 4u);
    // The five ints fill bytes 0 to 19 and the bool is byte 20, which puts the count at bytes 21
    // to 24.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 21, b.begin() + 25), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // command1 follows at once: no element bytes.
    EXPECT_EQ(w.size(), 20u + 1u + 4u + 4u * (4u + 4u + 1u) + 4u);
}

TEST(RecordLayout, CheckpointPairsAreStoredPairByPair) {
    BinaryWriter w;
    // Every int holds its own position, so a field's value shows where it was read from. stat1
    // must be 5, next to char1 at 4; with all eight chars stored first it would be 12.
    for (int i = 0; i < 20; ++i) w.WriteInt32(i);
    // The lists differ in length and content, so reading them in another order cannot pass.
    const std::uint32_t events[] = {7}, chars[] = {8, 9}, histories[] = {23001};
    w.WriteList(std::span<const std::uint32_t>(events));
    w.WriteList(std::span<const std::uint32_t>(chars));
    w.WriteList(std::span<const std::uint32_t>(histories));
    BinaryReader reader(w.bytes());
    Checkpoint c;
    ASSERT_TRUE(ReadRecord(reader, c));
    EXPECT_EQ(c.num, 0);
    EXPECT_EQ(c.routeID, 1);
    EXPECT_EQ(c.resetID, 2);
    EXPECT_EQ(c.titleID, 3);
    EXPECT_EQ(c.char1, 4);
    EXPECT_EQ(c.stat1, 5);
    EXPECT_EQ(c.char2, 6);
    EXPECT_EQ(c.stat8, 19);
    EXPECT_EQ(c.events.ToVector(), (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(c.charaterDisable.ToVector(), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_EQ(c.historyDisable.ToVector(), (std::vector<std::uint32_t>{23001}));
}

TEST(RecordLayout, BaseReadAnswersWhetherBytesRemain) {
    const std::vector<std::uint8_t> none;
    BinaryReader empty(none);
    Route route;
    // A false from Read alone does not mean an error. Failed() stays false when no bytes were
    // left, which keeps the end of a file apart from a broken record.
    EXPECT_FALSE(route.Read(empty)) << "nothing left: the file ends quietly";
    EXPECT_FALSE(empty.Failed());
}

TEST(TableKinds, FileNamesMapToRecordTypes) {
    EXPECT_EQ(KindOfTableFile("ChatData3"), TableKind::ChatData);
    EXPECT_EQ(KindOfTableFile("ChatData16"), TableKind::ChatData);
    EXPECT_EQ(KindOfTableFile("Chat3KOR"), TableKind::ChatLanguage);
    EXPECT_EQ(KindOfTableFile("Chat7ENG"), TableKind::ChatLanguage);
    EXPECT_EQ(KindOfTableFile("LanguageKOR"), TableKind::Language);
    EXPECT_EQ(KindOfTableFile("LanguageENG"), TableKind::Language);
    EXPECT_EQ(KindOfTableFile("Route"), TableKind::Route);
    // Tag has a record type here although TableLoaders() lists no loader for it.
    EXPECT_EQ(KindOfTableFile("Tag"), TableKind::Tag);
    // Chapter numbers run from 1 to 16 for nodes and KOR lines but only to 7 for ENG, hence
    // Chat8ENG is refused. Types split over several files have no file under their bare name, as
    // with ChatData and Language, and letter case matters.
    for (const char* none : {"ChatData17", "ChatData0", "Chat8ENG", "Chat17KOR", "ChatData", "ChatLanguage", "Language",
                             "LanguageJPN", "route", ""}) {
        EXPECT_EQ(KindOfTableFile(none), std::nullopt) << none;
    }
}

TEST(TableKinds, LoadersInTheirFixedOrder) {
    std::vector<std::string> names;
    for (const TableLoaderInfo& l : TableLoaders()) names.push_back(l.name);
    // 2 + 16 + 16 + 7 + 15 loaders, 56 in all.
    ASSERT_EQ(names.size(), kTableLoaderCount);
    std::vector<std::string> expected = {"Achievement", "Character"};
    // Chapters are listed by number, not alphabetically: ChatData2 comes before ChatData10.
    for (int n = 1; n <= 16; ++n) expected.push_back("ChatData" + std::to_string(n));
    for (int n = 1; n <= 16; ++n) expected.push_back("Chat" + std::to_string(n) + "KOR");
    for (int n = 1; n <= 7; ++n) expected.push_back("Chat" + std::to_string(n) + "ENG");
    for (const char* n : {"Checkpoint", "Credit", "End", "Events", "History", "Information", "LanguageKOR", "LanguageENG",
                          "Notification", "PR", "Prologue", "Route", "SettingValue", "SourceList", "Timeline"}) {
        expected.push_back(n);
    }
    // The order matters beyond this test: Timeline being last is what the loading tests use to
    // tell when the common tables are in.
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vela
