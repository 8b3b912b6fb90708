/*
 * Fills a page with one route's picture and texts and slides it in and out. The sliding and the
 * shown state belong to `m_page`, which Initialize connects to the close button and which the
 * other methods go through. The button, the back key and a tap on the page all end in Close.
 */
#include "game/timeline/time_line_route_info_ui.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "game/content/data_base_manager.h"
#include "game/content/table.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/story/story_host.h"

namespace vela {

// Falls back to a search of the world when the game screen is absent or its slot holds another
// type.
TimeLineRouteInfoUI* TimeLineRouteInfoUI::Find() {
    if (GameUIComponent* game = GameUIComponent::Get()) {
        if (auto* info = dynamic_cast<TimeLineRouteInfoUI*>(game->timeLineRouteInfoUI.Get())) return info;
    }
    return orin::World::Get().FindObjectOfType<TimeLineRouteInfoUI>(true);
}

void TimeLineRouteInfoUI::Fields(orin::FieldMap& f) {
    f("m_closeBtn", m_closeBtn);
    f("m_text", m_text);
    f("m_routeImg", m_routeImg);
    f("m_chapterText", m_chapterText);
    f("m_titleText", m_titleText);
}

void TimeLineRouteInfoUI::Initialize() {
    m_page.Initialize(*this, m_closeBtn.Get(), [self = orin::Ref<TimeLineRouteInfoUI>(this)] {
        if (TimeLineRouteInfoUI* info = self.Get()) info->Close();
    });
}

void TimeLineRouteInfoUI::Show() { m_page.SlideIn(*this); }

void TimeLineRouteInfoUI::Show(const Route& route) {
    if (orin::ui::Text* title = m_titleText.Get()) title->SetText(std::string(StringTable::Get().Lang(TITLE).content));
    if (orin::ui::Text* text = m_text.Get()) text->SetText(std::string(StringTable::Get().Lang(route.titleID).content));
    if (orin::ui::Image* picture = m_routeImg.Get()) {
        picture->SetSprite(StoryHost::Get().GetSprite(DataBaseManager::Ins()->GetSourceList(route.imageID).Image));
    }
    if (orin::ui::Text* chapter = m_chapterText.Get()) chapter->SetText(TimelineChapterTitle(route.chapter));
    // The slide starts after the texts and picture are set, so the page does not come in with the
    // previous route's content.
    Show();
}

void TimeLineRouteInfoUI::Close() {
    // The sound is played here, so the three ways of closing share it.
    SoundManager::Click();
    m_page.SlideOut(*this);
}

bool TimeLineRouteInfoUI::OnEscClick() {
    if (!m_page.shown()) return false;
    Close();
    return true;
}

void TimeLineRouteInfoUI::OnPointerClick(orin::ui::PointerEventData& /*eventData*/) {
    // The check keeps a tap from playing the sound and starting another slide out when the page is
    // not shown.
    if (m_page.shown()) Close();
}

}  // namespace vela
