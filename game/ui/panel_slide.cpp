#include "game/ui/panel_slide.h"

#include <utility>

#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/rect_transform.h"

namespace vela {

namespace {

// A slide of no length: the panel is put there at once, both callbacks run.
void Jump(orin::ui::RectTransform* rect, orin::Vec2 to, PanelSlide::Callback& onStart, PanelSlide::Callback& onComplete) {
    if (onStart) onStart();
    rect->SetAnchoredPosition(to);
    if (onComplete) onComplete();
}

}  // namespace

void PanelSlide::Start(orin::tween::Tween tween, Callback onComplete, Callback onStart,
                       std::optional<orin::tween::Ease> ease) {
    m_tween = tween;
    if (ease) m_tween->SetEase(*ease);
    if (onStart) m_tween->OnStart(std::move(onStart));
    if (onComplete) m_tween->OnComplete(std::move(onComplete));
}

void PanelSlide::To(orin::ui::RectTransform* rect, orin::Vec2 to, float duration, Callback onComplete,
                    Callback onStart, std::optional<orin::tween::Ease> ease) {
    Stop();
    if (!rect) return;
    if (duration <= 0.0f) return Jump(rect, to, onStart, onComplete);
    Start(orin::tween::DOAnchorPos(rect, to, duration), std::move(onComplete), std::move(onStart), ease);
}

void PanelSlide::ToX(orin::ui::RectTransform* rect, float x, float duration, Callback onComplete, Callback onStart) {
    Stop();
    if (!rect) return;
    if (duration <= 0.0f) return Jump(rect, {x, rect->anchoredPosition().y}, onStart, onComplete);
    Start(orin::tween::DOAnchorPosX(rect, x, duration), std::move(onComplete), std::move(onStart), std::nullopt);
}

void PanelSlide::ToY(orin::ui::RectTransform* rect, float y, float duration, Callback onComplete, Callback onStart) {
    Stop();
    if (!rect) return;
    if (duration <= 0.0f) return Jump(rect, {rect->anchoredPosition().x, y}, onStart, onComplete);
    Start(orin::tween::DOAnchorPosY(rect, y, duration), std::move(onComplete), std::move(onStart), std::nullopt);
}

void PanelSlide::Stop() {
    m_tween->Kill(false);
    m_tween.Reset();
}

}  // namespace vela
