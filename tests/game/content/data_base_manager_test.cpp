// The content queries: the two story-position indexes, lookups with their
// reports, the list queries in table order and the credits text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/content/table_load.h"
#include "tests/game/content/content_test_support.h"

namespace vela {
namespace {

using testing::LoadCsv;
using ContentQueries = testing::WorldWithErrors;

// Runs DataBaseManager's queries against small tables that LoadCsv compiles from CSV text and
// parses into the current world's registry. Each test loads its rows first and then asks through
// Ins(), while the fixture's error sink gathers what the lookups report. Background and music
// answers come from position indexes that keep their own copies, so they survive a cleared table.
// The other queries are checked on which rows they return, in which order, and on how they answer
// when nothing matches.
const char* kNodeHeader =
    "num,position,type,thumbnail,nameCode,selectIndexRandom,nextIndices,command1,param1,value1,command2,param2,"
    "value2,command3,param3,value3,command4,param4,value4,delay\n";

// A node whose first two slots are (command, param, value) each.
std::string Node(int id, int c1, int p1, const char* v1, int c2 = 0, int p2 = 0, const char* v2 = "") {
    // The fixed parts fill all 20 columns of the header: position 0, type 1, an empty nextIndices,
    // then slots three and four and the delay as zeros. The values go in unquoted, so a comma
    // inside v1 or v2 would shift every column after it.
    return std::to_string(id) + ",0,1,0,0,0,," + std::to_string(c1) + "," + std::to_string(p1) + "," + v1 + "," +
           std::to_string(c2) + "," + std::to_string(p2) + "," + v2 + ",0,0,,0,0,,0\n";
}

// A lookup answers with the last value set at or before the node, within the node's own chapter.
// An id is chapter * 10000000 + node, so 10000300 is node 300 of chapter 1.
TEST_F(ContentQueries, BackgroundInForceAtANode) {
    // Chapter 1: node 100 sets background A, node 500 sets B (Set, Background).
    LoadCsv(TableKind::ChatData, std::string(kNodeHeader) + Node(10000100, 4, 18, "bg_A") + Node(10000300, 0, 0, "") +
                                     Node(10000500, 4, 18, "bg_B") + Node(10000900, 0, 0, ""));
    DataBaseManager* db = DataBaseManager::Ins();
    struct Case {
        int node;
        const char* expected;
    };
    // 10000499 still has A because B starts only at 500, and a node that sets a value already
    // counts itself. 10000050 lies before the first entry. 20000300 belongs to chapter 2, which
    // does not inherit from chapter 1, so both give an empty string.
    const Case cases[] = {
        {10000300, "bg_A"}, {10000100, "bg_A"}, {10000500, "bg_B"}, {10000900, "bg_B"},
        {10000050, ""},     {20000300, ""},     {10000499, "bg_A"}, {10000501, "bg_B"},
    };
    for (const Case& c : cases) EXPECT_EQ(db->GetBgImage(c.node), c.expected) << c.node;
    EXPECT_EQ(db->GetBgm(10000900), "") << "no music was set";
}

// Entries are chosen by parameter, 18 for the background and 8 for the music, whatever the command
// is: commands 4, 5 and 6 all record one here.
TEST_F(ContentQueries, IndexesLookAtTheParameterOfSlotsOneAndTwoOnly) {
    LoadCsv(TableKind::ChatData,
            std::string(kNodeHeader) +
                Node(10000100, 4, 18, "bg_room", 5, 8, "bgm_04_urban") +   // background and music
                Node(10000200, 6, 8, "") +                                // a Stop still records its empty value
                Node(10000300, 0, 0, "", 5, 8, "bgm_title") +             // music in slot 2
                Node(10000400, 4, 18, "bg_street", 4, 18, "ignored") +    // slot 1 wins
                "10000500,0,1,0,0,0,,0,0,,0,0,,5,8,bgm_slot3,0,0,,0\n");  // slot 3 is not looked at
    DataBaseManager* db = DataBaseManager::Ins();
    EXPECT_EQ(db->GetBgImage(10000100), "bg_room");
    EXPECT_EQ(db->GetBgm(10000100), "bgm_04_urban");
    // The empty value recorded at node 200 is the nearest entry before 250. Had that row been
    // skipped, the lookup would fall back to node 100 and answer bgm_04_urban.
    EXPECT_EQ(db->GetBgm(10000250), "");
    EXPECT_EQ(db->GetBgm(10000350), "bgm_title");
    // Both slots of node 400 carry parameter 18, and only the value of slot 1 is kept for that
    // position.
    EXPECT_EQ(db->GetBgImage(10000450), "bg_street");
    // Node 500 has its music in slot 3, so it makes no entry and the answer still comes from node
    // 300.
    EXPECT_EQ(db->GetBgm(10000500), "bgm_title");
}

TEST_F(ContentQueries, IndexesOutliveClearedChaptersAndAreNotEnteredTwice) {
    const std::string chapter = std::string(kNodeHeader) + Node(10000100, 4, 18, "bg_A");
    LoadCsv(TableKind::ChatData, chapter);
    DataBaseManager* db = DataBaseManager::Ins();
    // Emptying the nodes before the first lookup means the answer below can come only from the
    // index, not from a ChatData row.
    db->tableLoad()->ClearChatDataTables();
    ASSERT_TRUE(Table::Get().ChatData.Empty());
    EXPECT_EQ(db->GetBgImage(10000200), "bg_A") << "the index keeps its own copy of the value";

    // Reloading the chapter with a changed value does not replace the entry.
    LoadCsv(TableKind::ChatData, std::string(kNodeHeader) + Node(10000100, 4, 18, "bg_changed"));
    // The lookup is made at the changed node itself, so a replaced entry would show at once. The
    // first value entered for a position stays.
    EXPECT_EQ(db->GetBgImage(10000100), "bg_A");
}

TEST_F(ContentQueries, LookupsReportMissingIds) {
    LoadCsv(TableKind::History, "num,imageCode,informationCode,titleCode,hintCode\n23000,30,700,701,702\n");
    DataBaseManager* db = DataBaseManager::Ins();
    ASSERT_NE(db->GetHistory(23000), nullptr);
    EXPECT_EQ(db->GetHistory(23000)->hintCode, 702);
    EXPECT_TRUE(errors.empty());

    // These four lookups return null and also send one report each, in call order, with the id
    // printed exactly as passed, negative ones included.
    EXPECT_EQ(db->GetHistory(23999), nullptr);
    EXPECT_EQ(db->GetCharacter(5), nullptr);
    EXPECT_EQ(db->GetAchievement(2999), nullptr);
    EXPECT_EQ(db->GetEnd(-1), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"id:23999 / Table.History is none !!", "id:5 / Table.Character is none !!",
                                                "id:2999 / Table.Achievement is none !!", "id:-1 / Table.End is none !!"}));
    // Emptied so that the last check covers the two silent lookups alone.
    errors.clear();
    EXPECT_EQ(db->Prologue(3), nullptr);
    EXPECT_EQ(db->GetCheckpoint(3), nullptr);
    EXPECT_TRUE(errors.empty()) << "Prologue and GetCheckpoint answer none silently";
}

TEST_F(ContentQueries, MissingPictureCodeGivesTheErrorPicture) {
    LoadCsv(TableKind::SourceList, "Num,Image\n12,Thumbnail/mina\n");
    DataBaseManager* db = DataBaseManager::Ins();
    EXPECT_EQ(db->GetSourceList(12).Image, "Thumbnail/mina");
    // The answer for an unknown code is a filled record instead of null, so a caller can use Image
    // without a check. Num 0 tells it apart from the record that was asked for.
    const SourceList missing = db->GetSourceList(99);
    EXPECT_EQ(missing.Num, 0);
    EXPECT_EQ(missing.Image, "Images/error");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ContentQueries, InformationsByCharacter) {
    DataBaseManager* db = DataBaseManager::Ins();
    // There are two different answers for "nothing": nullopt while the table has no rows, and an
    // empty list once it has rows but none for that character, as for character 7 below.
    EXPECT_EQ(db->GetInformationsByChar(1), std::nullopt) << "an empty table gives none";
    LoadCsv(TableKind::Information, "num,content,Character,type,iconCode\n5,800,1,0,40\n2,801,2,1,0\n3,802,1,1,0\n");
    const auto notes = db->GetInformationsByChar(1);
    ASSERT_TRUE(notes.has_value());
    ASSERT_EQ(notes->size(), 2u);
    // Rows 5 and 3 belong to character 1 and come back in table order; sorting by num would put 3
    // first.
    EXPECT_EQ((*notes)[0]->num, 5);
    EXPECT_EQ((*notes)[1]->num, 3);
    const auto none = db->GetInformationsByChar(7);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(ContentQueries, RoutesAndTheirCheckpointsInTableOrder) {
    // Route 4001 stands before 4000 so that table order and id order differ, and 4100 is in
    // chapter 2 so that the filter has something to drop.
    LoadCsv(TableKind::Route, "num,chapter,imageID,titleID\n4001,1,0,0\n4100,2,0,0\n4000,1,0,0\n");
    // Sixteen zeros for the eight char and stat pairs, then three empty lists. With the four
    // leading columns this makes the 23 of the header.
    const std::string zeros = ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,,\n";
    LoadCsv(TableKind::Checkpoint,
            "num,routeID,resetID,titleID,char1,stat1,char2,stat2,char3,stat3,char4,stat4,char5,stat5,char6,stat6,char7,"
            "stat7,char8,stat8,events,charaterDisable,historyDisable\n"
            "37,4000,0,0" + zeros + "38,4001,0,0" + zeros + "39,4100,0,0" + zeros + "40,4000,0,0" + zeros +
            "41,4001,0,0" + zeros);
    DataBaseManager* db = DataBaseManager::Ins();
    std::vector<int> routes;
    for (const Route* r : db->GetRoutes(1)) routes.push_back(r->num);
    EXPECT_EQ(routes, (std::vector<int>{4001, 4000}));
    std::vector<int> checkpoints;
    for (const Checkpoint* c : db->GetCheckpoints(1)) checkpoints.push_back(c->num);
    // The outer order is that of the routes and the inner one that of the checkpoint table: 4001
    // gives 38 and 41, then 4000 gives 37 and 40. Checkpoint 39 hangs on a route of chapter 2 and
    // is left out.
    EXPECT_EQ(checkpoints, (std::vector<int>{38, 41, 37, 40})) << "route 4001's first, then 4000's";
    EXPECT_TRUE(db->GetCheckpoints(9).empty());
}

TEST_F(ContentQueries, CreditsTextByLineType) {
    // Type 2 becomes the bold size 60 line, type 0 a size 50 heading with a blank line before it,
    // and type 1 a size 40 line. Type 7 adds nothing to the text. The quotes in row 5 keep its
    // comma inside the one field.
    LoadCsv(TableKind::Credit, "num,type,content\n1,2,Vela\n2,0,Story\n3,1,The writers\n4,7,hidden\n5,1,\"Mina, Jun\"\n");
    EXPECT_EQ(DataBaseManager::Ins()->LoadCreditTextFromDB(),
              "<size=60><b><color=#ffffffff>Vela</color></b></size>\n"
              "\n<size=50><color=#808080ff>Story</color></size>\n"
              "<size=40><color=#808080ff>The writers</color></size>\n"
              "<size=40><color=#808080ff>Mina, Jun</color></size>\n");
    // A newly made world becomes the current one, so Ins() now answers from tables that hold no
    // credits although the fixture's world still has its five rows.
    orin::World empty;
    EXPECT_EQ(DataBaseManager::Ins()->LoadCreditTextFromDB(), "");
}

TEST_F(ContentQueries, InsFindsTheSceneInstanceOrMakesOne) {
    orin::GameObject* object = world.CreateObject("Managers");
    object->AddComponent<TableLoad>();
    DataBaseManager* placed = object->AddComponent<DataBaseManager>();
    EXPECT_EQ(DataBaseManager::Ins(), placed);
    EXPECT_EQ(placed->tableLoad(), object->GetComponent<TableLoad>());

    // This world has no manager placed in it, so Ins() has to make one. The second call must find
    // that same object, or every call would add another manager.
    orin::World other;
    DataBaseManager* made = DataBaseManager::Ins();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->tableLoad(), nullptr) << "made with its loader on the same object";
    EXPECT_EQ(DataBaseManager::Ins(), made);
}

}  // namespace
}  // namespace vela
