/*
 * Moves a page along x between its place and the right side, and looks up chapter titles.
 * Initialize parks the page hidden at x 0; SlideIn and SlideOut share one slide and set the shown
 * flag at once, before the motion has run. The callbacks reach the page through a reference they
 * test first, as it may be gone by then.
 */
#include "game/timeline/timeline_page.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table.h"
#include "game/localisation/string_table.h"

namespace vela {

void TimelinePage::Initialize(orin::ui::UIElement& page, UIExtension::Button* closeButton,
                              std::function<void()> close) {
    // Stopped first, so that a slide still running cannot move the page after the reset below.
    m_slide.Stop();
    m_shown = false;
    page.gameObject()->SetActive(false);
    page.rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    if (closeButton) {
        closeButton->onClick.RemoveAllListeners();
        closeButton->onClick.AddListener(std::move(close));
    }
}

void TimelinePage::SlideIn(orin::ui::UIElement& page) {
    m_shown = true;
    page.gameObject()->SetActive(true);
    orin::ui::RectTransform* rect = page.rectTransform();
    orin::Ref<orin::ui::RectTransform> target(rect);
    // The target is x 0; the callback puts a page 1080 wide at 1180 to start from.
    m_slide.To(
        rect, {0.0f, rect->anchoredPosition().y}, SLIDE_TIME, {},
        [target] {
            if (orin::ui::RectTransform* r = target.Get()) r->SetAnchoredPositionX(r->rect().width + 100.0f);
        },
        orin::tween::Ease::OutCubic);
}

void TimelinePage::SlideOut(orin::ui::UIElement& page) {
    m_shown = false;
    orin::ui::RectTransform* rect = page.rectTransform();
    m_slide.To(
        rect, {rect->rect().width, rect->anchoredPosition().y}, SLIDE_TIME,
        [self = orin::Ref<orin::ui::UIElement>(&page)] {
            if (orin::ui::UIElement* p = self.Get()) p->gameObject()->SetActive(false);
        },
        {}, orin::tween::Ease::OutCubic);
}

std::string TimelineChapterTitle(int chapter) {
    std::string title;
    // There is no early exit: of several records with this chapter, the last one gives the title.
    for (const Timeline& record : Table::Get().Timeline) {
        if (record.chapter == chapter) title = std::string(StringTable::Get().Lang(record.titleID).content);
    }
    return title;
}

}  // namespace vela
