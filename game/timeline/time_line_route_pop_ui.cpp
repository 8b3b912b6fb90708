/*
 * Builds and shows the list of one chapter's checkpoints. Show destroys the rows of the last
 * showing, creates one TimeLineRouteItem per checkpoint under the scroll content and then slides
 * the page in; Close empties the list and slides the page out. TEMP_POS_Y carries the offset from
 * row to row and must be zero before a list is built. Initialize hooks up the close button and
 * sets the title.
 */
#include "game/timeline/time_line_route_pop_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/core/define.h"
#include "game/localisation/font_manager.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/timeline/time_line_route_info_ui.h"
#include "game/timeline/time_line_route_item.h"

namespace vela {

TimeLineRoutePopUI* TimeLineRoutePopUI::Find() {
    if (GameUIComponent* game = GameUIComponent::Get()) {
        if (auto* pop = dynamic_cast<TimeLineRoutePopUI*>(game->timeLineRoutePopUI.Get())) return pop;
    }
    return orin::World::Get().FindObjectOfType<TimeLineRoutePopUI>(true);
}

void TimeLineRoutePopUI::Fields(orin::FieldMap& f) {
    f("scrollRect", scrollRect);
    f("m_closeBtn", m_closeBtn);
    f("m_routeItemPrefab", m_routeItemPrefab);
    f("m_Title_txt", m_Title_txt);
    f("m_chapterText", m_chapterText);
}

void TimeLineRoutePopUI::Initialize() {
    // The callback holds a Ref and checks it at the time of the press, so it does nothing once the
    // page is gone.
    m_page.Initialize(*this, m_closeBtn.Get(), [self = orin::Ref<TimeLineRoutePopUI>(this)] {
        if (TimeLineRoutePopUI* pop = self.Get()) pop->Close();
    });
    Clear();
    TEMP_POS_Y = 0.0f;
    if (orin::ui::Text* title = m_Title_txt.Get()) {
        title->SetText(std::string(StringTable::Get().Lang(Define::CHECK_POINT_POP_TITLE).content));
    }
}

// Rows already destroyed elsewhere come back as null from their Ref and are skipped; the list is
// then dropped so that no stale Refs stay behind.
void TimeLineRoutePopUI::Clear() {
    for (const auto& item : m_routePrefabList) {
        if (TimeLineRouteItem* i = item.Get()) orin::World::Get().Destroy(i->gameObject());
    }
    m_routePrefabList.clear();
}

void TimeLineRoutePopUI::Show(int chapter) {
    m_Chapter = chapter;
    Clear();
    TEMP_POS_Y = 0.0f;
    if (orin::ui::Text* title = m_Title_txt.Get()) {
        title->SetText(std::string(StringTable::Get().Lang(Define::CHECK_POINT_POP_TITLE).content));
    }
    if (orin::ui::Text* line = m_chapterText.Get()) line->SetText(TimelineChapterTitle(chapter));
    orin::ui::ScrollRect* scroll = scrollRect.Get();
    orin::ui::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (content) {
        // The height restarts from zero because each row below adds its own step to it, and the
        // position returns to the top so that a new list doesn't open scrolled down.
        content->SetSizeDelta({content->sizeDelta().x, 0.0f});
        content->SetAnchoredPosition({content->anchoredPosition().x, 0.0f});
    }
    if (content && m_routeItemPrefab) {
        for (const Checkpoint* checkpoint : DataBaseManager::Ins()->GetCheckpoints(chapter)) {
            orin::GameObject* go = m_routeItemPrefab->Instantiate(content->gameObject());
            TimeLineRouteItem* item = go ? go->GetComponent<TimeLineRouteItem>() : nullptr;
            if (!item) continue;
            FontManager::Get().ChangeFont(go);
            item->Initialize(INI_POS_Y + TEMP_POS_Y, *checkpoint);
            const float step = item->GetHeight() + PADDING_Y;
            // Rows go downwards, so the offset falls while the content grows. With rows 100 high
            // the step is 160: the first row sits at -20, the second at -180, and the content is
            // 320 high after both.
            TEMP_POS_Y -= step;
            content->SetSizeDelta({content->sizeDelta().x, content->sizeDelta().y + step});
            m_routePrefabList.emplace_back(item);
        }
    }
    m_page.SlideIn(*this);
}

void TimeLineRoutePopUI::Close() {
    SoundManager::Click();
    Clear();
    m_page.SlideOut(*this);
}

bool TimeLineRoutePopUI::OnEscClick() {
    // A hidden page answers false and does nothing, so the key makes no click sound and starts no
    // slide.
    if (!m_page.shown()) return false;
    Close();
    return true;
}

}  // namespace vela
