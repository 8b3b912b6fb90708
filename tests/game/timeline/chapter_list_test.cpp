// The route map's chapter list and its pages, built from the sample
// templates: the connectors, the chapter and route pictures, the lock
// message, the refresh when the tab comes back, the checkpoint page with its
// "????" entries, the route page and the back key.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/define.h"
#include "game/timeline/time_line_chapter_item.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/time_line_route_item.h"
#include "game/timeline/time_line_route_pop_ui.h"
#include "game/timeline/timeline_ui_component2.h"
#include "timeline_fixture.h"

namespace vela::timeline_test {
namespace {

std::string SpriteName(const orin::ui::Image* image) {
    return image && image->sprite() ? image->sprite()->name : std::string("(none)");
}

std::string RoutePicture(const TimeLineChapterItem& item, std::size_t k) {
    const UIExtension::Button* button = item.m_RoutesBtns[k].Get();
    return SpriteName(button ? button->gameObject()->GetComponent<orin::ui::Image>() : nullptr);
}

class ChapterListTest : public TimelineFixture {
protected:
    TimelineUIComponent2* MakeTab() {
        auto* tab = Build<TimelineUIComponent2>("Prefabs/GameUI/TimelineTab");
        if (tab) tab->Initialize();
        pop = Build<TimeLineRoutePopUI>("Prefabs/GameUI/TimeLineRoutePopUI");
        info = Build<TimeLineRouteInfoUI>("Prefabs/GameUI/TimeLineRouteInfoUI");
        if (pop) pop->Initialize();
        if (info) info->Initialize();
        return tab;
    }

    TimeLineChapterItem* Item(TimelineUIComponent2* tab, std::size_t n) {
        return n < tab->items().size() ? tab->items()[n].Get() : nullptr;
    }

    TimeLineRoutePopUI* pop = nullptr;
    TimeLineRouteInfoUI* info = nullptr;
};

TEST_F(ChapterListTest, ConnectorsFollowThePreviousRecordsType) {
    Boot("num,chapter,titleID,imageID,type\n1,1,8500,901,0\n2,2,8510,902,0\n3,3,8520,903,1\n4,4,8530,904,2\n");
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->items().size(), 4u);
    struct Row {
        bool same, other;
    };
    const Row expected[] = {{false, false}, {true, false}, {false, true}, {false, true}};
    float y = tab->INI_POS_Y;
    float total = 0.0f;
    for (std::size_t n = 0; n < 4; ++n) {
        TimeLineChapterItem* item = Item(tab, n);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->m_ConnectSameSObj.Get()->activeSelf(), expected[n].same) << n;
        EXPECT_EQ(item->m_ConnectOtherSObj.Get()->activeSelf(), expected[n].other) << n;
        // Each item stands one item height plus the connector gap below the last.
        EXPECT_FLOAT_EQ(item->rectTransform()->anchoredPosition().y, y) << n;
        y -= item->GetHeight();
        total += item->GetHeight();
    }
    EXPECT_FLOAT_EQ(total, tab->scrollRect.Get()->content()->sizeDelta().y);
    // The type decides the template: the right one for type 1.
    EXPECT_EQ(Item(tab, 2)->gameObject()->name(), "ChapterItemRight");
    EXPECT_EQ(Item(tab, 0)->gameObject()->name(), "ChapterItemLeft");
}

TEST_F(ChapterListTest, ThreeRoutesOfWhichOnlyTheSecondIsReached) {
    Boot();
    DataManager::SetRouteState(4008, true);
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    TimeLineChapterItem* endings = Item(tab, 6);
    ASSERT_TRUE(endings);
    EXPECT_TRUE(endings->isUnLock());
    EXPECT_EQ(SpriteName(endings->m_ThumImg.Get()), "chapter_end");
    EXPECT_EQ(RoutePicture(*endings, 0), "ui_ti_th_lock_01");
    EXPECT_EQ(RoutePicture(*endings, 1), "route_end_ebb");
    EXPECT_EQ(RoutePicture(*endings, 2), "ui_ti_th_lock_01");
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(endings->m_RoutesBtns[k].Get()->gameObject()->activeSelf()) << k;

    endings->OnRouteBtnClick(0);
    endings->OnRouteBtnClick(2);
    EXPECT_FALSE(info->IsShown()) << "a route not reached takes no tap";
    endings->OnRouteBtnClick(1);
    EXPECT_TRUE(info->IsShown());
    EXPECT_EQ(info->m_text.Get()->text(), Lang(4108));
    EXPECT_EQ(SpriteName(info->m_routeImg.Get()), "route_end_ebb");
    // A chapter of one route shows one button.
    TimeLineChapterItem* first = Item(tab, 0);
    EXPECT_TRUE(first->m_RoutesBtns[0].Get()->gameObject()->activeSelf());
    EXPECT_FALSE(first->m_RoutesBtns[1].Get()->gameObject()->activeSelf());
}

TEST_F(ChapterListTest, AClosedChapterShowsLocksAndAnswersWithTheLockMessage) {
    Boot();
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    TimeLineChapterItem* chapter2 = Item(tab, 1);
    ASSERT_TRUE(chapter2);
    EXPECT_FALSE(chapter2->isUnLock());
    EXPECT_EQ(SpriteName(chapter2->m_ThumImg.Get()), "ui_ti_th_lock_01");
    EXPECT_EQ(RoutePicture(*chapter2, 0), "ui_ti_th_lock_01");
    EXPECT_EQ(RoutePicture(*chapter2, 1), "ui_ti_th_lock_01");
    EXPECT_EQ(chapter2->m_Header_Text.Get()->text(), Lang(8510));

    EXPECT_FALSE(tab->gameObject()->activeSelf()) << "built hidden";
    tab->OnComponentAppears();
    Step();
    Tap(chapter2->m_ChapterBtn.Get());
    PopupMessage* box = ShownMessage();
    ASSERT_TRUE(box) << "the closed chapter still takes the tap";
    EXPECT_EQ(box->mainText.Get()->text(), Lang(TimeLineChapterItem::LOCK_MESSAGE));
    EXPECT_FALSE(pop->IsShown());
    EXPECT_EQ(box->buttons[0].Get()->text.Get()->text(), Lang(Define::BTN_TXT_YES));
    box->buttons[0].Get()->onClick.Invoke();
    Step();
    EXPECT_EQ(ShownMessage(), nullptr);
}

TEST_F(ChapterListTest, ATemplateWithTooFewRouteButtonsReportsAndShowsNone) {
    Boot();
    DataManager::SetRouteState(4007, true);
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    TimeLineChapterItem* endings = Item(tab, 6);
    ASSERT_TRUE(endings);
    endings->m_RoutesBtns.pop_back();
    errors.clear();
    endings->Initialize(0.0f, *endings->data());
    EXPECT_NE(JoinedErrors().find("Route data수가 2 보다 큽니다."), std::string::npos) << JoinedErrors();
    for (const auto& button : endings->m_RoutesBtns) EXPECT_FALSE(button.Get()->gameObject()->activeSelf());
}

TEST_F(ChapterListTest, RoutesReachedMidChapterShowWhenTheTabComesBack) {
    Boot();
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(Item(tab, 1)->isUnLock());
    DataManager::SetRouteState(4001, true);  // the Route command, no dream in between
    tab->OnComponentAppears();
    EXPECT_TRUE(tab->gameObject()->activeSelf());
    ASSERT_EQ(tab->items().size(), 7u) << "refreshed, not built again";
    EXPECT_TRUE(Item(tab, 1)->isUnLock());
    EXPECT_EQ(SpriteName(Item(tab, 1)->m_ThumImg.Get()), "chapter_2");
    EXPECT_EQ(RoutePicture(*Item(tab, 1), 0), "route_keepers_log");
}

TEST_F(ChapterListTest, CheckpointPageListsTheChaptersCheckpointsAndSlidesIn) {
    Boot();
    DataManager::SetRouteState(4002, true);
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    Item(tab, 2)->OnChapterBtnClick();
    ASSERT_TRUE(pop->IsShown());
    ASSERT_EQ(pop->items().size(), 2u);
    const TimeLineRouteItem* reached = pop->items()[0].Get();
    const TimeLineRouteItem* unreached = pop->items()[1].Get();
    EXPECT_EQ(reached->data().num, 33);
    EXPECT_EQ(reached->m_text.Get()->text(), Lang(5103));
    EXPECT_TRUE(reached->m_btn.Get()->interactable());
    EXPECT_EQ(unreached->data().num, 34);
    EXPECT_EQ(unreached->m_text.Get()->text(), "????");
    EXPECT_FALSE(unreached->m_btn.Get()->interactable());
    EXPECT_EQ(pop->m_Title_txt.Get()->text(), Lang(Define::CHECK_POINT_POP_TITLE));
    // The second item stands its height and the padding below the first.
    EXPECT_FLOAT_EQ(unreached->rectTransform()->anchoredPosition().y,
                    TimeLineRoutePopUI::INI_POS_Y - reached->GetHeight() - TimeLineRoutePopUI::PADDING_Y);

    // The slide starts off to the right and ends at 0 after half a second.
    const float width = pop->rectTransform()->rect().width;
    Step();
    EXPECT_GT(pop->rectTransform()->anchoredPosition().x, width * 0.5f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(pop->rectTransform()->anchoredPosition().x, 0.0f);

    // A tap on the "????" entry asks nothing.
    const_cast<TimeLineRouteItem*>(unreached)->OnBtnClick();
    EXPECT_EQ(ShownMessage(), nullptr);

    // The back key closes the page first, and is not taken once it is closed.
    EXPECT_TRUE(pop->OnEscClick());
    EXPECT_TRUE(pop->items().empty());
    Seconds(0.55);
    EXPECT_FALSE(pop->gameObject()->activeSelf());
    EXPECT_FALSE(pop->OnEscClick());
}

TEST_F(ChapterListTest, ShowingAgainDuringTheSlideOutStaysShown) {
    Boot();
    DataManager::SetRouteState(4000, true);
    TimelineUIComponent2* tab = MakeTab();
    ASSERT_TRUE(tab);
    Item(tab, 0)->OnRouteBtnClick(0);
    Seconds(0.6);
    info->Close();
    Seconds(0.2);
    Item(tab, 0)->OnRouteBtnClick(0);
    Seconds(0.6);
    EXPECT_TRUE(info->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(info->rectTransform()->anchoredPosition().x, 0.0f);
    EXPECT_TRUE(info->OnEscClick());
    EXPECT_FALSE(info->OnEscClick()) << "closed by the first back key";
}

}  // namespace
}  // namespace vela::timeline_test
