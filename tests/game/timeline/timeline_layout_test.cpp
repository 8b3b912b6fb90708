// The story map's graph: the node-data file, the levels, the node places for
// both orientations and each alignment against hand-computed positions, and
// the link shapes (ports, staggering, corners), on small hand-written files.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/timeline/node_data_file.h"
#include "game/timeline/timeline_layout.h"

namespace vela::Timeline3 {
namespace {

// Many expected values are thirds, such as 250 / 3, which floats cannot hold exactly.
constexpr float kEps = 0.01f;

void ExpectVec(orin::Vec2 actual, orin::Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, kEps) << what << " y";
}

// Looks for a piece of text in the whole list, so tests depend neither on the order of the errors
// nor on what stands in front of the message.
bool AnyErrorContains(const std::vector<std::string>& errors, const std::string& part) {
    for (const std::string& e : errors) {
        if (e.find(part) != std::string::npos) return true;
    }
    return false;
}

// --- The node-data file -----------------------------------------------------------

TEST(NodeDataFile, ReadsTheFieldsOfEachLine) {
    // Lines have the fields number, children, size, offset and align. A size part that is missing
    // or 0 takes the unit size, so "0,80" becomes 300 × 80, while a lone number is no pair: size
    // "120" gives 300 × 300 and offset "7" gives no offset. Blank children are skipped, and a
    // missing align means Left.
    struct Case {
        const char* line;
        int index;
        std::vector<int> children;
        orin::Vec2 size;
        orin::Vec2 offset;
        Align align;
    };
    const Case cases[] = {
        {"7||0,0||", 7, {}, {300, 300}, {0, 0}, Align::Left},
        {"8||120||", 8, {}, {300, 300}, {0, 0}, Align::Left},
        {"9|4, ,5,|||", 9, {4, 5}, {300, 300}, {0, 0}, Align::Left},
        {"3|4,5|300,0|0,-40|C", 3, {4, 5}, {300, 300}, {0, -40}, Align::Center},
        {" 4 | 6 |  0 , 80 | 12.5 , 3 | R ", 4, {6}, {300, 80}, {12.5f, 3}, Align::Right},
        {"5|1|120,90|7|L", 5, {1}, {120, 90}, {0, 0}, Align::Left},
    };
    for (const Case& c : cases) {
        // The first line of a file is a header and is not read as a node, so one is put in front.
        const std::string text = std::string("header\n") + c.line + "\n";
        const NodeDataFile file = NodeDataFile::Parse(text, "map.txt", Configuration{});
        ASSERT_EQ(file.nodes.size(), 1u) << c.line;
        EXPECT_TRUE(file.errors.empty()) << c.line << ": " << (file.errors.empty() ? "" : file.errors[0]);
        const NodeData& node = file.nodes[0];
        EXPECT_EQ(node.index(), c.index) << c.line;
        EXPECT_EQ(node.childIndexList(), c.children) << c.line;
        ExpectVec(node.size(), c.size, c.line);
        ExpectVec(node.offsetPosition(), c.offset, c.line);
        EXPECT_EQ(node.align(), c.align) << c.line;
        // Level and parent count belong to the layout; after parsing they still hold their
        // starting values.
        EXPECT_EQ(node.groupIndex(), -1) << c.line;
        EXPECT_EQ(node.parentCount(), 0) << c.line;
    }
}

TEST(NodeDataFile, ReportsBadLinesWithTheirLineAndSkipsThem) {
    const std::string text =
        "number|children|size|offset|align\n"
        "1|2,3|||\n"
        "\n"
        "2|3||\n"            // line 4: four fields
        "x|||| \n"           // line 5: not a number
        "3|||0,0|Q\n"        // line 6: unknown align letter
        "4|a|||\n"           // line 7: bad child
        "5||1,b||\n"         // line 8: bad size
        "1|9|||\n"           // line 9: node 1 again
        "6||||\n";
    const NodeDataFile file = NodeDataFile::Parse(text, "map.txt", Configuration{});
    ASSERT_EQ(file.nodes.size(), 2u);
    EXPECT_EQ(file.nodes[0].index(), 1);
    EXPECT_EQ(file.nodes[0].childIndexList(), (std::vector<int>{2, 3}));
    EXPECT_EQ(file.nodes[1].index(), 6);
    ASSERT_EQ(file.errors.size(), 6u);
    const char* prefixes[] = {"map.txt:4: ", "map.txt:5: ", "map.txt:6: ", "map.txt:7: ", "map.txt:8: ", "map.txt:9: "};
    for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(file.errors[n].rfind(prefixes[n], 0), 0u) << file.errors[n];
    EXPECT_NE(file.errors[2].find("\"Q\""), std::string::npos) << file.errors[2];
}

TEST(NodeData, CheckChildAndCounts) {
    NodeData parent(1);
    parent.AddChild(4);
    parent.AddChild(5);
    // The argument is a new node that shares nothing but the number with the child, so the match
    // goes by index.
    EXPECT_TRUE(parent.CheckChild(NodeData(5)));
    EXPECT_FALSE(parent.CheckChild(NodeData(6)));
    // Parents are counted by explicit calls, one per link; adding children above did not touch the
    // parent's own count.
    parent.AddParentCount();
    parent.AddParentCount();
    EXPECT_EQ(parent.parentCount(), 2);
}

// --- Levels -----------------------------------------------------------------------

TimelineLayout Build(const std::string& lines, Configuration config = {}, Align align = Align::Top) {
    // Puts the header in front, then loads and draws, as places and links are there only after
    // DrawNode. Pass the node lines alone, each ended by a newline.
    TimelineLayout layout;
    layout.Load("header\n" + lines, "map.txt", config, {100, 100});
    layout.DrawNode(align);
    return layout;
}

TEST(TimelineLayout, LevelsCountParentsAndReportBadLinks) {
    // 1 → 2, 3; 2 → 4; 3 → 4, 1 (a cycle), 9 (no such node); 5 is unreached.
    const TimelineLayout layout = Build("1|2,3|||\n2|4|||\n3|4,1,9|||\n4||||\n5|4|||\n");
    // Dereferences what Find returns, so it may be asked only about nodes that are in the file.
    // Node 5 is one of them, although it gets no place.
    auto level = [&](int n) { return layout.Find(n)->groupIndex(); };
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(level(2), 2);
    EXPECT_EQ(level(3), 2);
    EXPECT_EQ(level(4), 3);
    EXPECT_EQ(level(5), -1);
    EXPECT_EQ(layout.Find(4)->parentCount(), 2);  // the unreached node's link is not counted
    EXPECT_EQ(layout.Find(1)->parentCount(), 0);  // the cycle's link is left out
    // Width is the number of levels and height the size of the largest one: {1}, {2, 3}, {4} give
    // 3 and 2.
    EXPECT_EQ(layout.nodeWidth(), 3);
    EXPECT_EQ(layout.nodeHeight(), 2);
    // The file names seven children. The cycle, the missing node and the link of the unreached
    // node drop out, which leaves 1-2, 1-3, 2-4 and 3-4.
    EXPECT_EQ(layout.links().size(), 4u);
    EXPECT_EQ(layout.Place(5), nullptr);
    EXPECT_TRUE(AnyErrorContains(layout.errors(), "node 3 links back to node 1 (a cycle)"));
    EXPECT_TRUE(AnyErrorContains(layout.errors(), "node 3 names child 9, which is not in the file"));
    EXPECT_TRUE(AnyErrorContains(layout.errors(), "node 5 cannot be reached from the root"));
}

// Node 3 comes before its parent in the file, so its level is known only after node 2 has been
// followed. Placing by file order would put the columns in the wrong sequence.
TEST(TimelineLayout, LevelsArePlacedInAscendingOrderWhateverTheFileOrder) {
    const TimelineLayout layout = Build("1|2|||\n3||||\n2|3|||\n");
    ASSERT_NE(layout.Place(3), nullptr);
    EXPECT_EQ(layout.Find(3)->groupIndex(), 3);
    EXPECT_LT(layout.Place(1)->anchoredPosition.x, layout.Place(2)->anchoredPosition.x);
    EXPECT_LT(layout.Place(2)->anchoredPosition.x, layout.Place(3)->anchoredPosition.x);
}

// Without a root there are no levels, and DrawNode must cope with that instead of reading a first
// node.
TEST(TimelineLayout, AnEmptyFileDrawsNothing) {
    const TimelineLayout layout = Build("");
    EXPECT_EQ(layout.nodeWidth(), 0);
    EXPECT_TRUE(layout.links().empty());
}

// --- Node places ------------------------------------------------------------------

TEST(TimelineLayout, PlacesARootWithTwoChildrenForEachOrientationAndAlignment) {
    // The canvas is centred on the origin with y pointing up. Two columns take 2 × 300 + 250 = 850
    // and two rows 2 × 300 + 300 = 900, so the centres lie at ±(425 - 150) = ±275 and ±(450 - 150)
    // = ±300. The children fill their level; only the root has room to move, and the alignment
    // shifts it across the direction of the levels.
    struct Case {
        bool horizon;
        Align align;
        orin::Vec2 root, first, second;
    };
    // Defaults: unit 300 × 300, gaps 250 × 300, no canvas margin: 850 × 900.
    const Case cases[] = {
        {true, Align::Top, {-275, 300}, {275, 300}, {275, -300}},
        {true, Align::Center, {-275, 0}, {275, 300}, {275, -300}},
        {true, Align::Bottom, {-275, -300}, {275, 300}, {275, -300}},
        {false, Align::Top, {-275, 300}, {-275, -300}, {275, -300}},
        {false, Align::Center, {0, 300}, {-275, -300}, {275, -300}},
        {false, Align::Bottom, {275, 300}, {-275, -300}, {275, -300}},
    };
    for (const Case& c : cases) {
        Configuration config;
        config.IsHorizon = c.horizon;
        const TimelineLayout layout = Build("1|2,3|||\n2||||\n3||||\n", config, c.align);
        const std::string what = std::string(c.horizon ? "horizontal " : "vertical ") +
                                 std::to_string(static_cast<int>(c.align));
        // Two levels of at most two nodes make a 2 × 2 grid either way, so turning the graph
        // leaves the size as it is.
        ExpectVec(layout.canvasSize(), {850, 900}, what + " size");
        ExpectVec(layout.Place(1)->anchoredPosition, c.root, what + " root");
        ExpectVec(layout.Place(2)->anchoredPosition, c.first, what + " first child");
        ExpectVec(layout.Place(3)->anchoredPosition, c.second, what + " second child");
    }
}

TEST(TimelineLayout, MarginsOffsetsAndOwnAlignShiftThePlaces) {
    // The graph tab's settings: gaps 200, canvas margins 100 each side.
    Configuration config(300, 300, 200, 200, Align::Top, true, true, true, LinkLineType::Bent, 0,
                         EndPointPosType::Out, 100, 100, true);
    // Level 2 holds 2 (Left), 3 (Center) and 4 (Right, shifted 10 right).
    const TimelineLayout layout = Build("1|2,3,4|||\n2||||L\n3||||C\n4|||10,0|R\n", config);
    // 2 columns × 3 rows: 300 + 600 + 200 = 1000 wide, 900 + 400 + 200 = 1500 high.
    ExpectVec(layout.canvasSize(), {1000, 1500}, "size");
    // (1500 - 200) / 3 is about 433.33. The first row is at 750 - 100 - 150 = 500 and rows are 300
    // + 200 = 500 apart. Node 3 lands at 0 - 433.33 = -433.33. Node 4 carries that one shift on
    // and adds two of its own: -500 - 1300 = -1800.
    const float rH = (1500.0f - 200.0f) / 3.0f;
    ExpectVec(layout.Place(1)->anchoredPosition, {-250, 500}, "root");
    ExpectVec(layout.Place(2)->anchoredPosition, {250, 500}, "left");
    ExpectVec(layout.Place(3)->anchoredPosition, {250, 500 - 500 - rH}, "centre");
    // The centre's shift stays for the next node, which adds its own.
    ExpectVec(layout.Place(4)->anchoredPosition, {260, 500 - 1000 - 3 * rH}, "right");
}

TEST(TimelineLayout, AnotherAlignPlacesNothingButRedrawsTheSameLinks) {
    TimelineLayout layout = Build("1|2,3|||\n2|4|||\n3|4|||\n4||||\n");
    // Held as a copy, so that the second DrawNode cannot change what it is compared with.
    const std::vector<LinkShape> before = layout.links();
    const orin::Vec2 root = layout.Place(1)->anchoredPosition;
    layout.DrawNode(Align::Left);
    ExpectVec(layout.Place(1)->anchoredPosition, root, "root stays");
    // A redraw replaces the links; if it added to them there would be eight instead of four.
    ASSERT_EQ(layout.links().size(), before.size());
    for (std::size_t n = 0; n < before.size(); ++n) {
        // Asserted because the loop below indexes both lists by the same number.
        ASSERT_EQ(layout.links()[n].pieces.size(), before[n].pieces.size());
        for (std::size_t p = 0; p < before[n].pieces.size(); ++p) {
            ExpectVec(layout.links()[n].pieces[p].position, before[n].pieces[p].position, "piece after a redraw");
        }
    }
}

// --- Links ------------------------------------------------------------------------

TEST(TimelineLayout, BentLinksOfARootWithTwoChildren) {
    const TimelineLayout layout = Build("1|2,3|||\n2||||\n3||||\n");
    // Links come in the order of the parent's children, so 0 leads to node 2 and 1 to node 3.
    ASSERT_EQ(layout.links().size(), 2u);
    // Root exit (-125, 300); 2 enters aligned at (125, 300), 3 falling at (125, -300).
    // The aligned first child joins the falling links: 2 falling, staggered at
    // 250/3: the aligned one bends at 2 × 250/3, the falling one at 250/3.
    const LinkShape& a = layout.links()[0];
    EXPECT_EQ(a.child, 2);
    ExpectVec(a.rectCenter, {0, 300}, "aligned rect");
    // Piece 0 is the run leaving the parent, 1 the run into the child and 2 the bend between them.
    // Their positions are centres, measured from the middle of the link's rectangle.
    ASSERT_EQ(a.pieces.size(), 3u);
    ExpectVec(a.pieces[0].size, {500.0f / 3.0f, 8}, "aligned first run");
    // The run starts at -125 and is 166.67 long, so its centre is at -41.67 and it ends at 41.67,
    // where the bend stands.
    ExpectVec(a.pieces[0].position, {500.0f / 6.0f - 125.0f, 50}, "aligned first run");
    // Covers the rest, from 41.67 to 125: 83.33 long with its centre at 83.33.
    ExpectVec(a.pieces[1].position, {250.0f / 3.0f, 0}, "aligned last run");
    ExpectVec(a.pieces[1].size, {250.0f / 3.0f, 8}, "aligned last run");
    ExpectVec(a.pieces[2].position, {500.0f / 3.0f - 125.0f, 25}, "aligned bend");
    // The bend joins the first run at 50 to the last one at 0, which makes it 50 long and puts its
    // centre at 25.
    ExpectVec(a.pieces[2].size, {8, 50}, "aligned bend");

    const LinkShape& b = layout.links()[1];
    EXPECT_EQ(b.child, 3);
    ExpectVec(b.rectCenter, {0, 0}, "falling rect");
    ExpectVec(b.rectSize, {250, 600}, "falling rect");
    // This link bends after 83.33, at -125 + 83.33 = -41.67, so the first run has its centre at
    // -83.33.
    ExpectVec(b.pieces[0].position, {250.0f / 6.0f - 125.0f, 250}, "falling first run");
    // The last run goes from -41.67 to 125, which puts its centre at 41.67.
    ExpectVec(b.pieces[1].position, {250.0f / 6.0f, -300}, "falling last run");
    // Reaches from the first run at 250 down to the last at -300: 550 long, centre at -25. Its x
    // of -41.67 is clear of the other link's bend at 41.67, which is what the staggering is for.
    ExpectVec(b.pieces[2].position, {250.0f / 3.0f - 125.0f, -25}, "falling bend");
    ExpectVec(b.pieces[2].size, {8, 550}, "falling bend");
    for (const auto& joint : b.joints) EXPECT_FALSE(joint.has_value()) << "plain links have no corners";
}

TEST(TimelineLayout, CornerPiecesOfALinkWithSkin) {
    // Done step by step rather than through Build, because the link style has to be set before
    // Load and DrawNode.
    TimelineLayout layout;
    layout.SetLinkStyle({true, 12.0f});
    layout.Load("header\n1|2,3|||\n2||||\n3||||\n", "map.txt", Configuration{}, {100, 100});
    layout.DrawNode(Align::Top);
    const LinkShape& b = layout.links()[1];
    // Asserted before the dereferences below, as a joint is an optional that stays empty where the
    // link has no corner.
    ASSERT_TRUE(b.joints[2].has_value());
    ASSERT_TRUE(b.joints[1].has_value());
    EXPECT_FALSE(b.joints[0].has_value());
    EXPECT_FALSE(b.joints[3].has_value());
    // The corners sit at the two ends of the bend, x = 83.33 - 125 = -41.67, at the heights of the
    // first and the last run.
    ExpectVec(*b.joints[2], {250.0f / 3.0f - 125.0f, 250}, "parent-side corner");
    ExpectVec(*b.joints[1], {250.0f / 3.0f - 125.0f, -300}, "child-side corner");
    // Horizontal runs are the upright piece turned by 90°.
    EXPECT_FLOAT_EQ(b.pieces[0].rotation, 90.0f);
    // The size is that of the piece before turning, so the thickness of 12 comes first and the
    // run's 83.33 second, the other way round from a plain link.
    ExpectVec(b.pieces[0].size, {12, 250.0f / 3.0f}, "turned run");
    EXPECT_FLOAT_EQ(b.pieces[2].rotation, 0.0f);
}

// Parent and child are in line, so no bend is needed and the one piece fills the gap between them:
// 250 long between columns and 300 between rows, 8 thick in both cases. Positions count from the
// middle of the link, hence 0, 0.
TEST(TimelineLayout, AChainDrawsOneStraightPiecePerLink) {
    for (bool horizon : {true, false}) {
        Configuration config;
        config.IsHorizon = horizon;
        const TimelineLayout layout = Build("1|2|||\n2|3|||\n3||||\n", config);
        ASSERT_EQ(layout.links().size(), 2u);
        for (const LinkShape& link : layout.links()) {
            ASSERT_EQ(link.pieces.size(), 1u) << horizon;
            ExpectVec(link.pieces[0].position, {0, 0}, "chain piece");
            ExpectVec(link.pieces[0].size, horizon ? orin::Vec2{250, 8} : orin::Vec2{8, 300}, "chain piece");
        }
    }
}

TEST(TimelineLayout, AChildWithTwoParentsGetsPortsAtOneAndTwoThirds) {
    const TimelineLayout layout = Build("1|2,3|||\n2|4|||\n3|4|||\n4||||\n");
    std::vector<float> entries;
    const NodePlace& child = *layout.Place(4);
    for (const LinkShape& link : layout.links()) {
        // Leaves the two links from nodes 2 and 3, in that order, which is also the order of their
        // ports from the top down.
        if (link.child != 4) continue;
        // The last run ends at the child's entry port.
        entries.push_back(link.rectCenter.y + link.pieces[1].position.y);
    }
    ASSERT_EQ(entries.size(), 2u);
    // y points up, so the ports are found by going down from the top edge. For a node 300 high
    // they are 100 and 200 below it: node 4 has its top at 450, which gives 350 and 250.
    const float top = child.anchoredPosition.y + child.size.y / 2.0f;
    EXPECT_NEAR(entries[0], top - child.size.y / 3.0f, kEps);
    EXPECT_NEAR(entries[1], top - 2.0f * child.size.y / 3.0f, kEps);
}

TEST(TimelineLayout, SwitchingToVerticalJoinsBottomCentresToTopCentres) {
    TimelineLayout layout = Build("1|2,3|||\n2|4|||\n3||||\n4||||\n");
    // No DrawNode follows: switching the orientation has to place the nodes and draw the links
    // again by itself.
    layout.SetHorizon(false);
    EXPECT_FALSE(layout.config().IsHorizon);
    // 3 levels, at most 2 nodes: 2 columns × 3 rows now.
    ExpectVec(layout.canvasSize(), {850, 1500}, "vertical size");
    // Asserted so that the loop below cannot pass by having no links to look at.
    ASSERT_EQ(layout.links().size(), 3u);
    for (const LinkShape& link : layout.links()) {
        const NodePlace& parent = *layout.Place(link.parent);
        const NodePlace& child = *layout.Place(link.child);
        // Of a node's link points, 2 is the middle of the bottom edge and 0 the middle of the top
        // edge.
        const orin::Vec2 from = parent.linkPoints()[2];
        const orin::Vec2 to = child.linkPoints()[0];
        ExpectVec(link.rectCenter, (from + to) / 2.0f, "link between bottom and top centres");
        EXPECT_NEAR(link.rectSize.y, from.y - to.y, kEps);
        // The first run leaves the parent's bottom edge.
        const LinePiece& first = link.pieces.front();
        // A piece's position is its centre relative to the link's, so half its height is added to
        // reach its upper end.
        EXPECT_NEAR(link.rectCenter.y + first.position.y + first.size.y / 2.0f, from.y, kEps);
    }
}

// Columns are 300 + 250 = 550 apart whatever the size of a node, so nodes 500 wide leave 50. Three
// links staggered in that space can put a bend beyond the child's edge, and the run left over must
// then not come out below zero. Height 0 in the file means the default of 300.
TEST(TimelineLayout, ARunPastTheChildNeverGetsANegativeLength) {
    // Wide nodes leave 50 units between levels; the staggering asks for more.
    const TimelineLayout layout = Build("1|2,3,4|500,0||\n2||500,0||\n3||500,0||\n4||500,0||\n");
    ASSERT_EQ(layout.links().size(), 3u);
    for (const LinkShape& link : layout.links()) {
        for (const LinePiece& piece : link.pieces) {
            EXPECT_GE(piece.size.x, 0.0f);
            EXPECT_GE(piece.size.y, 0.0f);
        }
    }
}

TEST(TimelineLayout, StraightLinksEndAtTheEdgeOrTheCentre) {
    // The setting moves the child's end alone: Out stops at its left edge, 275 - 150 = 125, and
    // Center goes on to 275. The parent's end stays on its right edge at -125.
    for (EndPointPosType end : {EndPointPosType::Out, EndPointPosType::Center}) {
        Configuration config;
        config.LinkLineType = LinkLineType::Straight;
        config.EndPointPosType = end;
        const TimelineLayout layout = Build("1|2,3|||\n2||||\n3||||\n", config);
        // The second link is taken because it slopes; the first one is level and would not test
        // the angle.
        const LinkShape& link = layout.links()[1];
        const orin::Vec2 to = end == EndPointPosType::Out ? orin::Vec2{125, -300} : orin::Vec2{275, -300};
        const orin::Vec2 from{-125, 300};
        ExpectVec(link.rectCenter, (from + to) / 2.0f, "straight rect");
        ASSERT_EQ(link.pieces.size(), 1u);
        const float dx = to.x - from.x, dy = to.y - from.y;
        // To the edge the steps are 250 and -600, so the piece is 650 long; to the centre they are
        // 400 and -600, about 721.11.
        EXPECT_NEAR(link.pieces[0].size.x, std::sqrt(dx * dx + dy * dy), kEps);
        // The factor turns radians into degrees. The link to the edge runs downwards to the right,
        // at about -67.38°.
        EXPECT_NEAR(link.pieces[0].rotation, std::atan2(dy, dx) * 57.29578f, kEps);
    }
}

}  // namespace
}  // namespace vela::Timeline3
