// The recycling list view: visible ranges under scroll positions, reloads at
// the top and bottom, sizes measured while a row is built, free lists per
// template and the number of views kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/ui/list_view.h"
#include "ui_fixture.h"

namespace orin::ui {
namespace {

// A row view that counts how many exist and remembers what it shows.
class TestCell : public ListCellView {
public:
    // The row the delegate last built into this view, kept apart from the list's own dataIndex so
    // that the tests can compare the two. It is -1 until the first build.
    int shown = -1;
    int recycled = 0;
    // Filled from the template's JSON through Fields, so it tells which template a view was made
    // from, even after the view has been reused for other rows.
    std::string kind;

    void Fields(FieldMap& f) { f("kind", kind); }
    void RefreshCellView() override { ++refreshed; }
    void OnRecycled() override { ++recycled; }
    int refreshed = 0;
};

// The data source the list pulls from: row count, row sizes and views. Tests edit the vectors
// directly and then call ReloadData, which is when the list picks up the new layout.
class Rows : public IListViewDelegate {
public:
    std::vector<float> sizes;
    // When not empty it needs an entry for every row that may be built, since it is indexed by row
    // without a check.
    std::vector<float> measured;  // when set, building a row writes this size back
    TemplateRef tall;
    TemplateRef shortRow;
    int built = 0;

    int GetNumberOfCells(ListView&) override { return static_cast<int>(sizes.size()); }
    float GetCellViewSize(ListView&, int row) override { return sizes[static_cast<std::size_t>(row)]; }
    ListCellView* GetCellView(ListView& view, int row, int) override {
        // Odd rows use the other template.
        auto* cell = view.GetCellView<TestCell>(row % 2 == 0 || !shortRow ? tall : shortRow);
        // The view may be a recycled one that still carries its previous row, so this is set on
        // every build.
        cell->shown = row;
        ++built;
        // The list has already read this row's size for the current layout, so the new value takes
        // effect at the next reload.
        if (!measured.empty()) sizes[static_cast<std::size_t>(row)] = measured[static_cast<std::size_t>(row)];
        return cell;
    }
};

class ListViewTest : public testing::UIFixture {
protected:
    ListViewTest() {
        // The component type is registered before the templates below that refer to it by name.
        ComponentRegistry::Of(world).Register<TestCell>("TestCell");
        rows.tall = Parse(R"({"name": "Tall", "components": [{"type": "Image"},
                              {"type": "TestCell", "fields": {"kind": "tall"}}]})");
        rows.shortRow = Parse(R"({"name": "Short", "components": [{"type": "TestCell", "fields": {"kind": "short"}}]})");
        // The height of 1000 is the window that Expected assumes; change the two together.
        RectTransform* rt = Panel("Chat", nullptr, {0, 0, 1080, 1000});
        list = rt->gameObject()->AddComponent<ListView>();
        list->SetDelegate(&rows);
        list->cellViewVisibilityChanged.AddListener([this](ListCellView& c) {
            // Logs "+row" when a view comes into use and "-row" when it leaves. The view still
            // holds its old dataIndex at the time of the leaving notice.
            std::string notice(c.active ? "+" : "-");
            notice += std::to_string(c.dataIndex);
            visibility.push_back(notice);
        });
    }
    TemplateRef Parse(const char* json) {
        std::string error;
        TemplateRef t = Template::Parse(json, "row.json", "Row", Resources::Of(world), error);
        // Not an ASSERT, because those can only be used in functions that return void. On a parse
        // failure the test is marked failed and the empty template is returned.
        EXPECT_TRUE(t) << error;
        return t;
    }
    // Which rows overlap [top, top + 1000) (a row of no height: lies in it),
    // the plain definition, row by row.
    std::pair<int, int> Expected(float top) const {
        // Stays {-1, -1} when no row overlaps the window, which matches what the list reports when
        // it is empty.
        int first = -1, last = -1;
        double y = list->paddingTop();
        for (std::size_t i = 0; i < rows.sizes.size(); ++i) {
            const double end = y + rows.sizes[i];
            // A row that ends exactly at top is out, and so is one that starts at top + 1000. A
            // row of no height has no extent to overlap with, so its position alone decides.
            const bool overlaps = rows.sizes[i] > 0 ? end > top : y >= top;
            if (overlaps && y < top + 1000.0) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
            }
            y = end + list->spacing();
        }
        return {first, last};
    }
    int ViewsUnderContent() const {
        int n = 0;
        // Counts inactive views waiting for reuse as well as those in use, but skips children that
        // are already destroyed.
        for (const auto& child : list->content()->gameObject()->Children()) n += child->IsDestroyed() ? 0 : 1;
        return n;
    }

    Rows rows;
    ListView* list = nullptr;
    std::vector<std::string> visibility;
};

TEST_F(ListViewTest, VisibleRowsFollowTheScrollPosition) {
    // Mixed heights, spacing and padding: the normal case.
    for (int i = 0; i < 200; ++i) rows.sizes.push_back(static_cast<float>(40 + (i * 37) % 260));
    rows.sizes[50] = 0;  // an empty row
    list->SetPaddingTop(130);
    list->SetPaddingBottom(100);
    list->SetSpacing(12);
    list->ReloadData(0);
    const float scrollSize = list->ScrollSize();
    ASSERT_GT(scrollSize, 10000);
    // The values sit around the edges. With padding 130, row 0 is 40 high and covers 130 to 170,
    // and after 12 of spacing row 1 starts at 182. So 171 and 172 fall in the gap, where row 1 is
    // the first visible row, and 183 is just inside row 1. The last two test the end of the scroll
    // range.
    for (float top : {0.0f, 1.0f, 129.0f, 130.0f, 171.0f, 172.0f, 183.0f, 2345.5f, 9000.0f, scrollSize - 1, scrollSize}) {
        list->SetScrollPosition(top);
        const auto [first, last] = Expected(top);
        EXPECT_EQ(list->FirstVisibleRowIndex(), first) << "at " << top;
        EXPECT_EQ(list->LastVisibleRowIndex(), last) << "at " << top;
        // The look-ahead is clamped to the existing rows, so at the very top and bottom there is
        // none on that side.
        EXPECT_EQ(list->ActiveStartIndex(), std::max(0, first - 1)) << "one row of look-ahead above";
        EXPECT_EQ(list->ActiveEndIndex(), std::min(199, last + 1)) << "and one below";
        for (int row = list->ActiveStartIndex(); row <= list->ActiveEndIndex(); ++row) {
            auto* cell = static_cast<TestCell*>(list->GetCellViewAtDataIndex(row));
            ASSERT_NE(cell, nullptr) << row;
            EXPECT_EQ(cell->shown, row);
            EXPECT_EQ(cell->dataIndex, row);
            // The view sits at its row: its top is the row's offset below the content's top.
            const Rect r = cell->rectTransform()->rect();
            EXPECT_FLOAT_EQ(r.height, rows.sizes[static_cast<std::size_t>(row)]);
            // Anchored y grows upwards, so a row below the content's top has a negative y and the
            // sign is flipped to compare it with the offset.
            EXPECT_FLOAT_EQ(-cell->rectTransform()->anchoredPosition().y, list->GetRowOffset(row));
        }
    }
    EXPECT_FLOAT_EQ(list->GetRowOffset(0), 130);
    EXPECT_FLOAT_EQ(list->GetRowOffset(1), 130 + rows.sizes[0] + 12);
}

TEST_F(ListViewTest, ReloadScrollsToTheTopOrTheBottom) {
    rows.sizes.assign(30, 100);
    list->SetPaddingBottom(100);
    list->ReloadData(1);
    // 30 rows of 100 plus 100 of bottom padding give 3100; less the 1000 of the view, 2100 can be
    // scrolled. The argument of ReloadData is the relative position to start from, 0 for the top
    // and 1 for the bottom.
    EXPECT_FLOAT_EQ(list->contentSize(), 3100);
    EXPECT_FLOAT_EQ(list->ScrollSize(), 2100);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 2100);
    EXPECT_EQ(list->LastVisibleRowIndex(), 29);
    EXPECT_FLOAT_EQ(list->NormalizedScrollPosition(), 1);

    list->ReloadData(0);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0);
    EXPECT_EQ(list->FirstVisibleRowIndex(), 0);
    // Row 10 starts at exactly 1000, the end of the window, so it does not count as visible.
    EXPECT_EQ(list->LastVisibleRowIndex(), 9);

    // Fewer rows than the view holds: everything shows, nothing scrolls.
    rows.sizes.assign(3, 100);
    list->ReloadData(1);
    EXPECT_FLOAT_EQ(list->ScrollSize(), 0);
    EXPECT_EQ(list->FirstVisibleRowIndex(), 0);
    EXPECT_EQ(list->LastVisibleRowIndex(), 2);

    rows.sizes.clear();
    list->ReloadData(1);
    EXPECT_EQ(list->FirstVisibleRowIndex(), -1);
    EXPECT_EQ(list->ActiveCount(), 0u);
}

TEST_F(ListViewTest, SizesMeasuredWhileBuildingAreLaidOutByTheNextReload) {
    // Rows start unmeasured (height 0) and learn their height when built,
    // as chat rows do; a second reload lays them out at their true height.
    rows.sizes.assign(20, 0);
    rows.measured.assign(20, 150);
    list->ReloadData(0);
    // With no height, all 20 rows lie at offset 0 and so inside the window. That is why this one
    // pass builds and measures every one of them.
    EXPECT_FLOAT_EQ(list->contentSize(), 0) << "the first pass only measures";
    EXPECT_EQ(rows.sizes[0], 150);
    list->ReloadData(0);
    EXPECT_FLOAT_EQ(list->contentSize(), 3000);
    // Row 6 covers 900 to 1050, so it is cut by the bottom of the view at 1000 but still visible.
    EXPECT_EQ(list->LastVisibleRowIndex(), 6);
    EXPECT_FLOAT_EQ(list->GetRowOffset(6), 900);

    rows.measured[3] = 400;  // a row rebuilt with a longer line
    list->ReloadData(0);
    // Two reloads are needed: the first lays row 3 out at its old 150 and writes back 400 while
    // building it, and the second uses the 400.
    list->ReloadData(0);
    EXPECT_FLOAT_EQ(list->GetRowOffset(4), 3 * 150 + 400);
    EXPECT_FLOAT_EQ(list->contentSize(), 3250);
}

TEST_F(ListViewTest, EachReloadLaysOutRowsAsIfFromScratch) {
    // A reload keeps the offsets of rows before the first change; after
    // every step of these edits each offset and the content size must be
    // what a fresh layout of the same rows gives.
    struct Step {
        const char* what;
        std::vector<float> sizes;
        float paddingTop;
        float spacing;
    };
    // Each step starts from the layout the previous one left, so the order is part of the test: an
    // offset wrongly kept from the step before shows up as a mismatch.
    const std::vector<Step> steps = {
        {"first rows", {100, 50, 80}, 10, 5},
        {"rows added at the end", {100, 50, 80, 60, 40}, 10, 5},
        {"the last row measured", {100, 50, 80, 60, 90}, 10, 5},
        {"a middle row grows", {100, 200, 80, 60, 90}, 10, 5},
        {"rows removed from the end", {100, 200}, 10, 5},
        {"one row left", {100}, 10, 5},
        {"rows again", {100, 30, 30}, 10, 5},
        {"padding changed", {100, 30, 30}, 25, 5},
        {"spacing changed", {100, 30, 30}, 25, 0},
        {"the first row changed", {10, 30, 30}, 25, 0},
        {"no rows", {}, 25, 0},
        {"rows after none", {70, 70}, 25, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rows.sizes = step.sizes;
        list->SetPaddingTop(step.paddingTop);
        list->SetSpacing(step.spacing);
        list->ReloadData(0);
        ASSERT_EQ(list->NumberOfCells(), static_cast<int>(step.sizes.size()));
        double y = step.paddingTop;
        for (std::size_t i = 0; i < step.sizes.size(); ++i) {
            EXPECT_DOUBLE_EQ(list->GetRowOffset(static_cast<int>(i)), y) << "row " << i;
            // Spacing goes between rows and not after the last. For the first step the offsets are
            // 10, 115 and 170, and the rows end at 250, to which only the bottom padding is added.
            y += step.sizes[i] + (i + 1 < step.sizes.size() ? step.spacing : 0.0f);
        }
        EXPECT_FLOAT_EQ(list->contentSize(), static_cast<float>(y + list->paddingBottom()));
    }
}

TEST_F(ListViewTest, ViewsAreRecycledPerTemplateAndNeverMoreThanTheVisibleRowsPlusTwo) {
    // Heights repeat every three rows while templates alternate every two, so both templates serve
    // tall and low rows.
    for (int i = 0; i < 500; ++i) rows.sizes.push_back(i % 3 == 0 ? 220.0f : 90.0f);
    list->ReloadData(0);
    std::size_t mostVisible = 0;
    // Steps of 37 divide neither 220 nor 90, so the window edges cut the rows at many different
    // points.
    for (float top = 0; top <= list->ScrollSize(); top += 37) {
        list->SetScrollPosition(top);
        const std::size_t visible =
            static_cast<std::size_t>(list->LastVisibleRowIndex() - list->FirstVisibleRowIndex() + 1);
        mostVisible = std::max(mostVisible, visible);
        ASSERT_LE(list->ActiveCount(), visible + 2) << "at " << top;
        for (int row = list->ActiveStartIndex(); row <= list->ActiveEndIndex(); ++row) {
            auto* cell = static_cast<TestCell*>(list->GetCellViewAtDataIndex(row));
            ASSERT_EQ(cell->kind, row % 2 == 0 ? "tall" : "short") << "a view only serves rows of its own template";
        }
    }
    const int views = ViewsUnderContent();
    // At most mostVisible + 2 views are active at once, the 2 being the look-ahead. The other 2
    // allow for the two templates, since a waiting view of one cannot serve a row of the other.
    EXPECT_LE(static_cast<std::size_t>(views), mostVisible + 2 + 2)
        << "every view ever made is either showing a row or waiting in its free list";
    EXPECT_EQ(static_cast<std::size_t>(views), list->ActiveCount() + list->RecycledCount());
}

// A reload that shows every row at once (a long log measured in one pass)
// makes a view per row; once the rows are tall again only a few stay waiting.
TEST_F(ListViewTest, AFewViewsWaitAfterAReloadThatShowedThousands) {
    // 3000 rows of 0.25 take up 750, less than the 1000 of the view, so all of them fit on screen.
    rows.sizes.assign(3000, 0.25f);
    list->ReloadData(0);
    ASSERT_GT(list->ActiveCount(), 2000u) << "every row was on screen at once";
    rows.sizes.assign(3000, 100.0f);
    list->ReloadData(0);
    EXPECT_LE(list->RecycledCount(), 2 * ListView::kMaxWaitingPerTemplate);
    EXPECT_EQ(static_cast<std::size_t>(ViewsUnderContent()), list->ActiveCount() + list->RecycledCount())
        << "the views beyond the limit are gone, not merely hidden";
    for (float top : {0.0f, 5000.0f, 150000.0f}) {
        list->SetScrollPosition(top);
        ASSERT_EQ(Expected(top).first, list->FirstVisibleRowIndex()) << top;
        for (int row = list->ActiveStartIndex(); row <= list->ActiveEndIndex(); ++row) {
            ASSERT_NE(list->GetCellViewAtDataIndex(row), nullptr) << "row " << row << " at " << top;
        }
    }
}

TEST_F(ListViewTest, VisibilityNoticesAndRecycleHooks) {
    rows.sizes.assign(40, 100);
    // Without look-ahead the active rows are exactly the visible ones, so the notices can be
    // listed by hand.
    list->SetLookAhead(0);
    list->ReloadData(0);
    EXPECT_EQ(visibility, (std::vector<std::string>{"+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9"}));
    auto* first = static_cast<TestCell*>(list->GetCellViewAtDataIndex(0));
    visibility.clear();
    list->SetScrollPosition(150);
    // Row 0 is given up before rows 10 and 11 are built. Its view can therefore serve row 10,
    // which uses the same even-row template, while row 11 needs the other template and gets a new
    // view.
    EXPECT_EQ(visibility, (std::vector<std::string>{"-0", "+10", "+11"}));
    EXPECT_EQ(first->recycled, 1);
    EXPECT_EQ(first->shown, 10) << "the view of row 0 came back for row 10";

    rows.sizes.assign(3, 100);
    list->ReloadData(0);
    EXPECT_EQ(list->ActiveCount(), 3u);
    int waiting = 0;
    for (const auto& child : list->content()->gameObject()->Children()) waiting += child->activeSelf() ? 0 : 1;
    EXPECT_EQ(static_cast<std::size_t>(waiting), list->RecycledCount()) << "recycled views wait inactive";
    EXPECT_EQ(waiting, 11 - 3) << "eleven views were made for rows 1..11";
    rows.sizes.assign(40, 100);
    list->ReloadData(0);

    list->RefreshActiveCellViews();
    for (int row = list->ActiveStartIndex(); row <= list->ActiveEndIndex(); ++row) {
        // Exactly 1, even for views that have been through several reloads: building a row does
        // not call RefreshCellView, only the explicit refresh does.
        EXPECT_EQ(static_cast<TestCell*>(list->GetCellViewAtDataIndex(row))->refreshed, 1);
    }
}

TEST_F(ListViewTest, ClearAllRemovesEveryViewButKeepsTheLayout) {
    rows.sizes.assign(40, 100);
    list->ReloadData(0);
    list->SetScrollPosition(500);
    list->ClearAll();
    Step();
    EXPECT_EQ(ViewsUnderContent(), 0);
    EXPECT_EQ(list->ActiveCount(), 0u);
    EXPECT_EQ(list->NumberOfCells(), 40);
    // No ReloadData in between: the sizes and offsets outlived ClearAll, so moving the position is
    // enough to get views built.
    list->SetScrollPosition(600);
    EXPECT_EQ(list->FirstVisibleRowIndex(), 6);
    EXPECT_NE(list->GetCellViewAtDataIndex(6), nullptr) << "scrolling builds views again";
}

TEST_F(ListViewTest, DraggingScrollsTheRowsAndNoticesComeOncePerFrame) {
    rows.sizes.assign(100, 100);
    list->ReloadData(0);
    std::vector<float> positions;
    list->scrollerScrolled.AddListener([&](ListView&, Vec2, float position) { positions.push_back(position); });
    // Lets the notices caused by the reload come out first, so that after the clear only those of
    // the drag are counted.
    Step();
    positions.clear();
    list->scrollRect()->SetInertia(false);
    Drag({500, 300}, {500, 800}, 5);  // 500 up, minus the threshold the first move used
    // The five moves are 100 each. The first is spent on starting the drag, so the other four
    // scroll 400, one notice apiece.
    EXPECT_NEAR(list->ScrollPosition(), 400, 1e-3f);
    EXPECT_EQ(list->FirstVisibleRowIndex(), 4);
    EXPECT_EQ(positions.size(), 4u) << "one notice for each frame the content moved";
    EXPECT_NEAR(positions.back(), 400, 1e-3f);
}

TEST_F(ListViewTest, LockingThePlayersScrollingLeavesTheListsOwnMoves) {
    // A screen switches the player's vertical scrolling off while an overlay
    // holds the view, and lays the rows out again under it.
    rows.sizes.assign(30, 100);
    list->ReloadData(0);
    list->scrollRect()->SetVertical(false);
    list->scrollRect()->SetInertia(false);
    Step();
    Drag({500, 300}, {500, 800}, 5);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0) << "the player cannot drag";

    rows.sizes.assign(40, 100);
    list->ReloadData(1);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->ScrollSize()) << "a reload to the bottom gets there";
    EXPECT_EQ(list->LastVisibleRowIndex(), 39);
    list->SetScrollPosition(500);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 500);
    list->JumpToDataIndex(20);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->GetRowOffset(20));
    // Gives the scroll rect 30 frames in which it could pull the content back; row 20 at 2000 is
    // within the scroll range of 3000, so it has no reason to.
    Step(30);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->GetRowOffset(20)) << "and stays where the list put it";
}

TEST_F(ListViewTest, ARowTemplateWithoutACellViewIsReported) {
    std::string error;
    const TemplateRef plain = Template::Parse(R"({"name": "Plain"})", "plain.json", "Plain", Resources::Of(world), error);
    ASSERT_TRUE(plain);
    // Called directly, outside a reload, so the single error counted below comes from this one
    // call.
    EXPECT_EQ(list->GetCellView(plain), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("plain.json"), std::string::npos);
    Step();
    EXPECT_EQ(ViewsUnderContent(), 0) << "the half-made row is gone";
}

TEST_F(ListViewTest, AListViewBuiltFromATemplateUsesItsViewportAndContent) {
    std::string error;
    const TemplateRef screen = Template::Parse(R"({
        "name": "History",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [
            {"type": "ScrollRect", "fields": {"content": "Viewport/Content", "viewport": "Viewport",
                                              "horizontal": false, "movementType": 2}},
            {"type": "ListView", "fields": {"scrollRect": "", "paddingTop": 20, "spacing": 4}}
        ],
        "children": [{"name": "Viewport",
                      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [0, 100], "offsetMax": [0, -100]},
                      "components": [{"type": "Mask"}, {"type": "Image"}],
                      "children": [{"name": "Content"}]}]
    })", "History.json", "History", Resources::Of(world), error);
    ASSERT_TRUE(screen) << error;
    GameObject* go = screen->Instantiate(canvasObject);
    auto* view = go->GetComponent<ListView>();
    ASSERT_NE(view, nullptr);
    // The list has no content of its own here: it must take the one its ScrollRect resolved from
    // the path in the template.
    EXPECT_EQ(view->content(), go->Find("Viewport/Content")->GetComponent<RectTransform>());
    // The canvas is 1920 high and the viewport is inset by 100 at both ends, which leaves 1720.
    EXPECT_FLOAT_EQ(view->viewportSize(), 1720) << "the canvas less the offsets";
    view->SetDelegate(&rows);
    rows.sizes.assign(50, 100);
    view->ReloadData(1);
    // 50 rows have 49 gaps between them: 20 + 5000 + 196 = 5216.
    EXPECT_FLOAT_EQ(view->contentSize(), 20 + 50 * 100 + 49 * 4);
    EXPECT_EQ(view->LastVisibleRowIndex(), 49);
    EXPECT_EQ(view->scrollRect()->movementType(), ScrollRect::MovementType::Clamped);
}

}  // namespace
}  // namespace orin::ui
