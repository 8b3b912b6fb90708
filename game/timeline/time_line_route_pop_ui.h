#pragma once
// A chapter's checkpoint page: the checkpoints of the chapter's routes as a
// scrolling list, sliding in from the right over the route map and out
// again. A panel of the game screen, created hidden; the list is made on
// every showing and emptied on closing. The back key closes it.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"
#include "game/ui/button.h"
#include "game/timeline/timeline_page.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimeLineRouteItem;

class TimeLineRoutePopUI : public orin::ui::UIElement, public GameUIComponent::IPanel {
public:
    static constexpr float SLIDE_TIME = TimelinePage::SLIDE_TIME;
    static constexpr float INI_POS_Y = -20.0f;
    static constexpr float PADDING_Y = 60.0f;

    orin::Ref<orin::ui::ScrollRect> scrollRect;
    orin::Ref<UIExtension::Button> m_closeBtn;
    orin::TemplateRef m_routeItemPrefab;
    orin::Ref<orin::ui::Text> m_Title_txt;
    // The chapter's title under the page title (optional).
    orin::Ref<orin::ui::Text> m_chapterText;

    // The game screen's page, nullptr when it has none.
    static TimeLineRoutePopUI* Find();

    void Initialize(GameUIComponent& /*gameUI*/) override { Initialize(); }
    void Initialize();
    void Show() override { Show(m_Chapter); }
    void Show(int chapter);
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override { return m_page.shown(); }

    int chapter() const { return m_Chapter; }
    const std::vector<orin::Ref<TimeLineRouteItem>>& items() const { return m_routePrefabList; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimeLineRoutePopUI"; }

private:
    void Clear();

    int m_Chapter = 0;
    std::vector<orin::Ref<TimeLineRouteItem>> m_routePrefabList;
    float TEMP_POS_Y = 0.0f;
    TimelinePage m_page;
};

}  // namespace vela
