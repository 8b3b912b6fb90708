/*
 * Moves a panel in from the right and out again, and tracks whether it counts as open. Both
 * directions use m_slide, and m_closing marks the time from SlideOut until its end, when the
 * object is still active but IsShown is already false. Show and OnEscClick decide by IsShown, so a
 * closing panel can be opened again and ignores the back key.
 */
#include "game/collections/collection_panel.h"

#include "engine/core/game_object.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"

namespace vela {

void CollectionPanel::Initialize(GameUIComponent& /*gameUI*/) {
    m_slide.Stop();
    // Reset by hand, because the slide that would have cleared it at its end was just stopped.
    m_closing = false;
    rectTransform()->SetAnchoredPosition({0.0f, 0.0f});
    gameObject()->SetActive(false);
}

bool CollectionPanel::IsActive() const { return gameObject()->activeSelf(); }

bool CollectionPanel::IsShown() const { return IsActive() && !m_closing; }

void CollectionPanel::Show() {
    if (!IsShown()) SlideIn();
}

bool CollectionPanel::OnEscClick() {
    if (!IsShown()) return false;
    Close();
    return true;
}

void CollectionPanel::SlideIn() {
    m_closing = false;
    gameObject()->SetActive(true);
    orin::ui::RectTransform* rect = rectTransform();
    const float y = rect->anchoredPosition().y;
    orin::Ref<CollectionPanel> self(this);
    m_slide.To(rect, {0.0f, y}, SLIDE_TIME, {}, [self, y] {
        if (CollectionPanel* panel = self.Get()) {
            orin::ui::RectTransform* r = panel->rectTransform();
            // Starts beyond the right edge by the panel's own width plus a margin, keeping y, so
            // that the move is purely horizontal.
            r->SetAnchoredPosition({r->rect().width + SLIDE_IN_MARGIN, y});
        }
    }, orin::tween::Ease::OutCubic);
}

void CollectionPanel::SlideOut() {
    m_closing = true;
    orin::ui::RectTransform* rect = rectTransform();
    orin::Ref<CollectionPanel> self(this);
    m_slide.To(rect, {rect->rect().width, rect->anchoredPosition().y}, SLIDE_TIME, [self] {
        if (CollectionPanel* panel = self.Get()) {
            panel->m_closing = false;
            // Deactivated only once the slide has ended; doing it in SlideOut itself would make
            // the panel vanish at once.
            panel->gameObject()->SetActive(false);
        }
    }, {}, orin::tween::Ease::OutCubic);
}

}  // namespace vela
