#pragma once
// A route's page: the route's description, sliding in from the right over
// the route map. A panel of the game screen, created hidden; a tap anywhere
// on it, its close button or the back key slides it out.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/content/content_records.h"
#include "game/story/game_ui_component.h"
#include "game/ui/button.h"
#include "game/timeline/timeline_page.h"

namespace orin {
class FieldMap;
}

namespace vela {

class TimeLineRouteInfoUI : public orin::ui::UIElement,
                            public GameUIComponent::IPanel,
                            public orin::ui::IPointerClickHandler {
public:
    static constexpr float SLIDE_TIME = TimelinePage::SLIDE_TIME;

    orin::Ref<UIExtension::Button> m_closeBtn;
    orin::Ref<orin::ui::Text> m_text;
    // The route's picture and chapter line (optional).
    orin::Ref<orin::ui::Image> m_routeImg;
    orin::Ref<orin::ui::Text> m_chapterText;
    orin::Ref<orin::ui::Text> m_titleText;
    static constexpr int TITLE = 9061;

    static TimeLineRouteInfoUI* Find();

    void Initialize(GameUIComponent& /*gameUI*/) override { Initialize(); }
    void Initialize();
    void Show() override;
    void Show(const Route& route);
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override { return m_page.shown(); }
    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "TimeLineRouteInfoUI"; }

private:
    TimelinePage m_page;
};

// Slides `rect` in from its width + 100 to x 0, or out to its width.
}  // namespace vela
