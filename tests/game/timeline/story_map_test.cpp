// The story map: the cells file, each cell kind against the routes reached,
// the graph view built from the sample node-data file (its cells standing on
// its nodes, its links reused on a redraw), and the play history opened
// from a history button.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/net/net_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/content/tag_vocabulary.h"
#include "game/core/define.h"
#include "game/timeline/play_history_ui_component.h"
#include "game/timeline/timeline_cell.h"
#include "game/timeline/timeline_data.h"
#include "game/timeline/timeline_ui_component2.h"
#include "game/timeline/timeline_ui_component3.h"
#include "game/timeline/timeline_view.h"
#include "timeline_fixture.h"

namespace vela::timeline_test {
namespace {

// Counts the object itself and then its whole subtree by recursion, without looking at whether an
// object is active: a root with two leaf children gives 3.
std::size_t CountObjects(const orin::GameObject& object) {
    std::size_t n = 1;
    for (const auto& child : object.Children()) n += CountObjects(*child);
    return n;
}

// Of the five entries, the first and the last are good. The three between them fail on an unknown
// cell type, a position with one number and a route that is not a number. The last has no
// position, which is allowed.
TEST(TimelineDataFile, ReadsCellsAndReportsBadOnes) {
    std::vector<std::string> errors;
    const TimelineData data = TimelineData::Parse(R"({"data": [
        {"cellType": 1, "position": [10, -20.5], "chapterId": 30000440, "routeId": [4002, 4003],
         "chapterCode": 0, "titleCode": 5103, "sprite": "Timeline/route_juno"},
        {"cellType": 7},
        {"cellType": 0, "position": [1]},
        {"cellType": 3, "routeId": ["x"]},
        {"cellType": 3, "chapterId": 2}
    ]})",
                                                  "TimelineData.json", errors);
    // A bad entry is dropped on its own and does not stop the entries after it from being read.
    ASSERT_EQ(data.data.size(), 2u);
    const TimelineData::CellInfo& cell = data.data[0];
    EXPECT_EQ(cell.cellType, TimelineData::CellType::Checkpoint);
    EXPECT_FLOAT_EQ(cell.position.y, -20.5f);
    EXPECT_EQ(cell.chapterId, 30000440);
    EXPECT_EQ(cell.routeId, (std::vector<int>{4002, 4003}));
    EXPECT_EQ(cell.sprite, "Timeline/route_juno");
    // This is entry 4 of the file: the kept cells close up, while the errors below go on using the
    // index in the file.
    EXPECT_EQ(data.data[1].chapterId, 2);
    ASSERT_EQ(errors.size(), 3u);
    // rfind with start 0 can match at the front only, so this is a starts-with test that leaves
    // the rest of the wording free.
    EXPECT_EQ(errors[0].rfind("TimelineData.json: /data/1: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("TimelineData.json: /data/2: ", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2].rfind("TimelineData.json: /data/3: ", 0), 0u) << errors[2];

    // Emptied so that the count below belongs to the second parse alone.
    errors.clear();
    // Valid JSON whose top level is not an object gives no cells and a single error for the whole
    // file.
    EXPECT_TRUE(TimelineData::Parse("[1, 2]", "TimelineData.json", errors).data.empty());
    EXPECT_EQ(errors.size(), 1u);
}

class StoryMapTest : public TimelineFixture {
protected:
    // Boot runs with the sample tables. The file root is then set to the data folder of the build
    // directory, in place of whatever the settings held.
    void SetUp() override {
        Boot();
        orin::net::Settings().fileRoot = std::string(VELA_BINARY_DIR) + "/data";
    }

    // Builds a cell from its prefab and fills it in the order the cells need here: Initialize
    // hands over the info, then SetData shows it. Route states must be set before the call, as the
    // tests do. The result is null when the prefab did not build, which Build has already
    // reported, so callers assert on it.
    template <class T>
    T* Cell(const std::string& name, TimelineData::CellInfo info) {
        T* cell = Build<T>("Prefabs/Timeline/" + name);
        if (cell) {
            cell->Initialize(info);
            cell->SetData();
        }
        return cell;
    }

    // The numbers are the position that Info puts into each cell; change the two together.
    static void ExpectPosition(const TimelineCell* cell) {
        EXPECT_FLOAT_EQ(cell->rectTransform()->anchoredPosition().x, 120.0f);
        EXPECT_FLOAT_EQ(cell->rectTransform()->anchoredPosition().y, -40.0f);
    }

    // The sprite may be left out for title cells, which have no picture to check.
    static TimelineData::CellInfo Info(TimelineData::CellType type, int chapter, std::vector<int> routes, int chapterCode,
                                       int titleCode, std::string sprite = {}) {
        TimelineData::CellInfo info;
        info.cellType = type;
        info.position = {120.0f, -40.0f};
        info.chapterId = chapter;
        info.routeId = std::move(routes);
        info.chapterCode = chapterCode;
        info.titleCode = titleCode;
        info.sprite = std::move(sprite);
        return info;
    }
};

// The cell lists routes 4002 and 4003, and reaching 4003 alone opens it. The info is made before
// the route is set, so IsRouteCleared must look the state up when asked rather than keep it. A
// cell without routes stays closed.
TEST_F(StoryMapTest, ACellIsOpenedByAnyOfItsRoutes) {
    const TimelineData::CellInfo info = Info(TimelineData::CellType::Title, 3, {4002, 4003}, 8520, 8520);
    EXPECT_FALSE(info.IsRouteCleared());
    DataManager::SetRouteState(4003, true);
    EXPECT_TRUE(info.IsRouteCleared());
    EXPECT_FALSE(Info(TimelineData::CellType::Title, 3, {}, 0, 0).IsRouteCleared());
}

TEST_F(StoryMapTest, ChapterTitlesShowTheirHistoryButtonOnceOpenedExceptTheEndings) {
    struct Case {
        int chapter;
        int route;
        bool reached;
        bool buttonShown;
        std::string text;
    };
    // The expected text comes from the chapter code, 8500 + 10 × (chapter - 1): chapter 2 gives
    // 8510 and chapter 7 gives 8560. The title code 5 must not show up. The first two rows share
    // route 4001, so the unreached case has to come first.
    const Case cases[] = {
        {2, 4001, false, false, Lang(8510) + "\n???"},
        {2, 4001, true, true, Lang(8510)},
        {7, 4008, true, false, Lang(8560)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        DataManager::SetRouteState(c.route, c.reached);
        auto* cell = Cell<ChapterTitleCell>(
            "ChapterTitleCell", Info(TimelineData::CellType::Title, c.chapter, {c.route}, 8500 + 10 * (c.chapter - 1), 5));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text.Get()->text(), c.text);
        UIExtension::Button* history = cell->showHistoryButton.Get();
        // Being shown and being usable are separate: for chapter 7 the button is hidden although
        // it is interactable, as its route was reached.
        EXPECT_EQ(history->gameObject()->activeSelf(), c.buttonShown);
        EXPECT_EQ(history->interactable(), c.reached);
        EXPECT_EQ(history->text.Get()->text(), Lang(Define::PRE_HISTORY));
        ExpectPosition(cell);
    }
}

TEST_F(StoryMapTest, EndTitlesPutTheirNumberInFront) {
    // The chapter field holds the number of the ending here, so 2 and title code 9064 give "2"
    // followed by that text. The chapter code 8560 is not used for the text.
    auto* cell = Cell<TitleCell>("TitleCell", Info(TimelineData::CellType::EndTitle, 2, {4008}, 8560, 9064));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text.Get()->text(), "2" + Lang(9064));
    // The same values with the plain title type, which shows that the type alone brings in the
    // number.
    auto* plain = Cell<TitleCell>("TitleCell", Info(TimelineData::CellType::Title, 2, {4008}, 8560, 9064));
    EXPECT_EQ(plain->text.Get()->text(), Lang(9064));
}

// The two kinds hide their picture differently: a history cell swaps in a lock sprite, while a
// checkpoint cell has no sprite and its image switched off. New cells are built in each pass,
// after the route state is set.
TEST_F(StoryMapTest, HistoryAndCheckpointCellsShowTheirPictureOnlyOnceOpened) {
    for (bool reached : {false, true}) {
        SCOPED_TRACE(reached);
        DataManager::SetRouteState(4006, reached);
        auto* history = Cell<HistoryCell>(
            "HistoryCell", Info(TimelineData::CellType::History, 6, {4006}, 8550, 9062, "Timeline/chapter_6"));
        ASSERT_TRUE(history);
        const auto* picture = history->showHistoryButton.Get()->gameObject()->GetComponent<orin::ui::Image>();
        // The sprite's name is the last part of its path: "Timeline/chapter_6" becomes
        // "chapter_6".
        EXPECT_EQ(picture->sprite()->name, reached ? "chapter_6" : "ui_ti_th_lock_01");
        EXPECT_EQ(history->showHistoryButton.Get()->interactable(), reached);

        auto* checkpoint = Cell<CheckpointCell>(
            "CheckpointCell", Info(TimelineData::CellType::Checkpoint, 60000100, {4006}, 0, 5109, "Timeline/route_storm"));
        ASSERT_TRUE(checkpoint);
        const auto* image = checkpoint->button.Get()->gameObject()->GetComponent<orin::ui::Image>();
        EXPECT_EQ(image->enabled(), reached);
        EXPECT_EQ(image->sprite() != nullptr, reached);
        EXPECT_EQ(checkpoint->button.Get()->interactable(), reached);
        EXPECT_EQ(checkpoint->label.Get()->text(), reached ? Lang(5109) : std::string("????"));
    }
}

// Affinity 70 and event 3001 are there to be wiped: the restart has to bring the affinity back to
// the default and take the event away.
TEST_F(StoryMapTest, ACheckpointCellOnlyResetsAtItsNode) {
    DataManager::SetRouteState(4004, true);
    DataManager::SetCharacterStat(1, 70);
    DataManager::SetEventContains(3001);
    auto* cell = Cell<CheckpointCell>(
        "CheckpointCell", Info(TimelineData::CellType::Checkpoint, 40000340, {4004}, 0, 5105, "Timeline/chapter_4"));
    ASSERT_TRUE(cell);
    // This only opens the question; the restart waits for the first button of the box.
    cell->TransitToCheckpoint();
    PopupMessage* box = ShownMessage();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->mainText.Get()->text(), Lang(Define::GOTO_CHECK_POINT));
    box->buttons[0].Get()->onClick.Invoke();
    // Steps just over a second, by which time the chapter change must have been asked for.
    Seconds(1.05);
    // The whole list is compared, so the order counts: input is switched off before the chapter
    // changes, and it is not switched on again in between.
    EXPECT_EQ(app->calls, (Steps{"NotInteractable", "ResetChatDataPoc 40000340"}));
    // Loads the auto save again so that the checks below read what was stored and not what was
    // left in memory.
    DataManager::LoadGameDataFromAutoSavedGameData();
    EXPECT_EQ(DataManager::Id(), 40000340);
    EXPECT_EQ(DataManager::GetCharacterStat(1), Define::DefaultStat);
    EXPECT_FALSE(DataManager::GetEventContains(3001));
}

TEST_F(StoryMapTest, TheMapBuildsTheSampleGraphWithItsCellsOnItsNodes) {
    auto* tab = Build<TimelineUIComponent2>("Prefabs/GameUI/TimelineTab");
    ASSERT_TRUE(tab);
    // The order follows the tab's use: Initialize, then OnComponentAppears, which leaves the list
    // showing and the map hidden until the map button is clicked.
    tab->Initialize();
    tab->OnComponentAppears();
    EXPECT_FALSE(tab->storyMapShown());
    EXPECT_TRUE(tab->m_listRoot.Get()->activeSelf());
    EXPECT_EQ(tab->m_mapButton.Get()->text.Get()->text(), Lang(TimelineUIComponent2::MAP_LABEL));
    tab->m_mapButton.Get()->onClick.Invoke();
    EXPECT_TRUE(tab->storyMapShown());
    EXPECT_FALSE(tab->m_listRoot.Get()->activeSelf());
    Step(2);  // the map starts and builds

    auto* map = tab->m_mapRoot.Get()->GetComponent<TimelineUIComponent3>();
    ASSERT_TRUE(map);
    Timeline3::TimelineView* view = map->m_Timelineview.Get();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->layout().errors().empty()) << view->layout().errors().front();
    const Timeline3::Configuration& config = view->layout().config();
    // These values differ from the defaults of 250 × 300 gaps and no canvas margin, so they must
    // have come from the sample file.
    EXPECT_FLOAT_EQ(config.UnitMarginWidth, 200.0f);
    EXPECT_FLOAT_EQ(config.UnitMarginHeight, 200.0f);
    EXPECT_FLOAT_EQ(config.CanvasMarginWidth, 100.0f);
    EXPECT_FLOAT_EQ(config.CanvasMarginHeight, 100.0f);
    EXPECT_TRUE(config.IsHorizon);

    const TimelineData& data = TimelineData::Instance();
    // Both counts are asserted, not just expected, because the loop below pairs cells and nodes by
    // index.
    ASSERT_EQ(map->cells().size(), data.data.size());
    ASSERT_EQ(view->layout().nodes().size(), data.data.size()) << "one node for each cell";
    // The cells were authored on the nodes' places: cell n stands on node n + 1.
    for (std::size_t n = 0; n < data.data.size(); ++n) {
        const Timeline3::NodePlace* place = view->layout().Place(static_cast<int>(n + 1));
        ASSERT_TRUE(place) << n;
        EXPECT_FLOAT_EQ(place->anchoredPosition.x, data.data[n].position.x) << n;
        EXPECT_FLOAT_EQ(place->anchoredPosition.y, data.data[n].position.y) << n;
        ASSERT_TRUE(view->NodeView(static_cast<int>(n + 1))) << n;
    }
    // Every kind of cell is on the map.
    for (int type = 0; type <= 3; ++type) {
        EXPECT_TRUE(std::any_of(data.data.begin(), data.data.end(),
                                [&](const auto& c) { return static_cast<int>(c.cellType) == type; }))
            << type;
    }
    // A redraw moves the views it has: no new link or piece objects.
    const std::size_t objects = CountObjects(*view->gameObject());
    // Turns the graph upright and back, so the second redraw ends in the orientation it started
    // from, and both have to manage with the objects already there.
    view->OnClickVerticalAlign();
    view->OnClickHorizonAlign();
    EXPECT_EQ(CountObjects(*view->gameObject()), objects);
    // The object count alone would not notice a link that was left hidden, so the shown links are
    // compared with the layout's.
    EXPECT_EQ(view->shownLinkCount(), view->layout().links().size());
}

TEST_F(StoryMapTest, PlayHistoryOfAChapterWithoutTablesClosesTheNoticeAndSaysSo) {
    // Boot loads just the one-button and two-button templates; the waiting notice needs this third
    // one.
    popups->noButtonMessage = orin::Resources::Get().Load<orin::Template>(PopupMessageUtility::NO_BUTTON_MESSAGE_PATH);
    auto* panel = Build<PlayHistoryUIComponent>("Prefabs/GameUI/PlayHistoryUI");
    ASSERT_TRUE(panel);
    panel->Initialize();
    // Chapter 9 has a loader but no tables in the sample game; 99 has neither.
    EXPECT_FALSE(panel->Show(4009, 9));
    ASSERT_TRUE(ShownMessage());
    // Closes the first message and steps a frame, so that the message count at the end belongs to
    // the second request alone.
    ShownMessage()->buttons[0].Get()->onClick.Invoke();
    Step();
    EXPECT_FALSE(panel->Show(4009, 99));
    EXPECT_FALSE(panel->loading());
    EXPECT_FALSE(panel->IsShown());
    PopupMessage* box = ShownMessage();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->mainText.Get()->text(), Lang(PlayHistoryUIComponent::UNAVAILABLE));
    // ShownMessage returns a single box even if several are open, so the count is checked as well.
    EXPECT_EQ(world.FindObjectsOfType<PopupMessage>(false).size(), 1u) << "the waiting notice is gone";
    // With the panel closed there is nothing for the key to close, and the panel must report it as
    // not handled.
    EXPECT_FALSE(panel->OnEscClick());
}

TEST_F(StoryMapTest, PlayHistoryOfAnEarlierChapterShowsItsOpeningAndRefusesASecondRequest) {
    popups->noButtonMessage = orin::Resources::Get().Load<orin::Template>(PopupMessageUtility::NO_BUTTON_MESSAGE_PATH);
    // Puts the player in chapter 2, which makes chapter 1 an earlier one.
    DataManager::Id(20000100);
    auto* panel = Build<PlayHistoryUIComponent>("Prefabs/GameUI/PlayHistoryUI");
    ASSERT_TRUE(panel);
    panel->Initialize();
    ASSERT_TRUE(panel->Show(4000, 1));
    EXPECT_TRUE(panel->loading());
    ASSERT_TRUE(ShownMessage());
    EXPECT_EQ(ShownMessage()->mainText.Get()->text(), Lang(Define::TXT_DATA_LODING));
    EXPECT_FALSE(panel->Show(4001, 2)) << "one load at a time";
    // Gives the load at most 600 frames, 10 seconds at 60 per second, so a load that hangs fails
    // the next line instead of blocking the test.
    for (int i = 0; i < 600 && panel->loading(); ++i) Step();
    ASSERT_FALSE(panel->loading());
    EXPECT_EQ(ShownMessage(), nullptr);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->chapter(), 1);
    // The title code is ten times the chapter plus a base, so chapter 1 uses TITLE_BASE + 10.
    EXPECT_EQ(panel->titleText.Get()->text(), Lang(1 * 10 + PlayHistoryUIComponent::TITLE_BASE));
    ASSERT_FALSE(panel->data.empty());
    EXPECT_EQ(panel->data.front().id, 10000100);
    // Integer division leaves the chapter digit: 10000100 gives 1. A row from the player's own
    // chapter 2 would give 2 and fail.
    for (const SavedChatData& row : panel->data) EXPECT_EQ(row.id / Define::CHAPTER_DIGIT_VAR, 1);
    // The rows were measured by their cells.
    EXPECT_GT(panel->data.front().height, 0.0f);
    // Lets the panel finish sliding in before its position is read; on the way out it likewise
    // turns inactive only after the animation, hence the second wait.
    Seconds(0.35);
    EXPECT_FLOAT_EQ(panel->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_TRUE(panel->OnEscClick());
    Seconds(0.35);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(StoryMapTest, PlayHistoryTemplatesByNodeType) {
    struct Case {
        NodeType type;
        int position;
        bool nameCell;
        eChatCellViewPrefab expected;
    };
    using P = eChatCellViewPrefab;
    const Case cases[] = {
        {NodeType::NormalDialog, 1, true, P::ChatCell_Thumbnail_Left},
        {NodeType::NormalDialog, 2, false, P::ChatCell_NormalDialog_Right},
        {NodeType::NormalDialog_Focused, 0, false, P::ChatCell_NormalDialog_Center},
        {NodeType::Monolog, 1, false, P::ChatCell_MonologDialog_Left},
        {NodeType::Animation, 2, false, P::ChatCell_Animation_Right},
        {NodeType::SystemMessage, 2, false, P::ChatCell_SystemMessage_1},
        {NodeType::SystemMessage2, 1, false, P::ChatCell_SystemMessage_2},
        {NodeType::Image_ForcePopup, 1, false, P::ChatCell_Image_Left},
        {NodeType::Artifact, 0, false, P::ChatCell_Artifact_Center},
        {NodeType::Select, 1, false, P::ChatCell_Blank},
        {NodeType::NormalDialog, 7, false, P::ChatCell_Blank},
    };
    for (const Case& c : cases) {
        // TemplateOf is static and gets a bare node with two fields set, so no panel has to be
        // built. Position 1 means left, 2 right and 0 centre; system messages have one template
        // whatever the position, and a choice or an unknown position such as 7 falls back to the
        // blank cell.
        ChatData node;
        node.type = static_cast<int>(c.type);
        node.position = c.position;
        EXPECT_EQ(PlayHistoryUIComponent::TemplateOf(node, c.nameCell), c.expected)
            << static_cast<int>(c.type) << " at " << c.position;
    }
}

}  // namespace
}  // namespace vela::timeline_test
