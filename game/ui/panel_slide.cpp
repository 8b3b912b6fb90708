/*
 * Moves a panel to an anchored position by one of three routes: at once when there is no duration,
 * by a fade out and in under reduced motion, and otherwise by a position tween. To, ToX and ToY
 * first call Stop, so a new move replaces the one still running. Start keeps the tween in m_tween
 * and CrossFade keeps its group in m_fadeGroup, which is how Stop finds what to end and restore.
 */
#include "game/ui/panel_slide.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_body.h"
#include "engine/tween/ui_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/accessibility.h"

namespace vela {

namespace {

// A slide of no length: the panel is put there at once, both callbacks run.
void Jump(orin::ui::RectTransform* rect, orin::Vec2 to, PanelSlide::Callback& onStart, PanelSlide::Callback& onComplete) {
    // onStart runs before the move and so still sees the old position; onComplete sees the new
    // one.
    if (onStart) onStart();
    rect->SetAnchoredPosition(to);
    if (onComplete) onComplete();
}

bool ReducedMotion() { return Accessibility::Get().reducedMotion(); }

}  // namespace

void PanelSlide::CrossFade(orin::ui::RectTransform* rect, std::function<void()> place, Callback onComplete,
                           Callback onStart) {
    orin::GameObject* panel = rect->gameObject();
    orin::ui::CanvasGroup* group = panel->GetComponent<orin::ui::CanvasGroup>();
    // A group added here stays on the panel, and later fades find and reuse it.
    if (!group) group = panel->AddComponent<orin::ui::CanvasGroup>();
    m_fadeGroup = group;
    // The lambdas outlive this call, so they hold a Ref and check it at each use in case the panel
    // is gone by then.
    const orin::Ref<orin::ui::CanvasGroup> ref(group);
    auto fade = [ref](float to, float seconds) {
        return orin::tween::To(
            [ref] { return ref.Get() ? ref.Get()->alpha() : 1.0f; },
            [ref](float a) {
                if (orin::ui::CanvasGroup* g = ref.Get()) g->SetAlpha(a);
            },
            to, seconds, orin::Ref<orin::Object>(ref));
    };
    // 0.075 s out and 0.075 s in. The caller's duration is not used, so even a 0.05 s slide takes
    // 0.15 s here.
    const float half = Accessibility::REDUCED_MOTION_TIME * 0.5f;
    orin::tween::Sequence sequence = orin::tween::NewSequence();
    // The move sits between the fades, where alpha has reached 0, so the jump is not seen.
    sequence->Append(fade(0.0f, half)->SetEase(orin::tween::Ease::Linear))
        ->AppendCallback(std::move(place))
        ->Append(fade(1.0f, half)->SetEase(orin::tween::Ease::Linear))
        ->SetTarget(orin::Ref<orin::Object>(group));
    // No ease is passed because each fade has its own. The callbacks belong to the whole sequence,
    // so onComplete waits for the fade in.
    Start(sequence, std::move(onComplete), std::move(onStart), std::nullopt);
}

void PanelSlide::Start(orin::tween::Tween tween, Callback onComplete, Callback onStart,
                       std::optional<orin::tween::Ease> ease) {
    m_tween = tween;
    // Without an ease the tween keeps the one it was created with.
    if (ease) m_tween->SetEase(*ease);
    if (onStart) m_tween->OnStart(std::move(onStart));
    if (onComplete) m_tween->OnComplete(std::move(onComplete));
}

void PanelSlide::To(orin::ui::RectTransform* rect, orin::Vec2 to, float duration, Callback onComplete,
                    Callback onStart, std::optional<orin::tween::Ease> ease) {
    // Comes before the null check, so a call without a panel still ends the running slide.
    Stop();
    if (!rect) return;
    // Tested before reduced motion: a move of no length stays immediate and gets no fade.
    if (duration <= 0.0f) return Jump(rect, to, onStart, onComplete);
    if (ReducedMotion()) {
        const orin::Ref<orin::ui::RectTransform> target(rect);
        return CrossFade(rect, [target, to] {
            if (orin::ui::RectTransform* r = target.Get()) r->SetAnchoredPosition(to);
        }, std::move(onComplete), std::move(onStart));
    }
    Start(orin::tween::DOAnchorPos(rect, to, duration), std::move(onComplete), std::move(onStart), ease);
}

void PanelSlide::ToX(orin::ui::RectTransform* rect, float x, float duration, Callback onComplete, Callback onStart) {
    Stop();
    if (!rect) return;
    if (duration <= 0.0f) return Jump(rect, {x, rect->anchoredPosition().y}, onStart, onComplete);
    if (ReducedMotion()) {
        const orin::Ref<orin::ui::RectTransform> target(rect);
        return CrossFade(rect, [target, x] {
            // y is read when the panel is placed, not when the slide is asked for, so a vertical
            // change made during the fade out is kept.
            if (orin::ui::RectTransform* r = target.Get()) r->SetAnchoredPosition({x, r->anchoredPosition().y});
        }, std::move(onComplete), std::move(onStart));
    }
    Start(orin::tween::DOAnchorPosX(rect, x, duration), std::move(onComplete), std::move(onStart), std::nullopt);
}

void PanelSlide::ToY(orin::ui::RectTransform* rect, float y, float duration, Callback onComplete, Callback onStart) {
    Stop();
    if (!rect) return;
    if (duration <= 0.0f) return Jump(rect, {rect->anchoredPosition().x, y}, onStart, onComplete);
    if (ReducedMotion()) {
        const orin::Ref<orin::ui::RectTransform> target(rect);
        return CrossFade(rect, [target, y] {
            // Here x is the axis read late, for the same reason.
            if (orin::ui::RectTransform* r = target.Get()) r->SetAnchoredPosition({r->anchoredPosition().x, y});
        }, std::move(onComplete), std::move(onStart));
    }
    Start(orin::tween::DOAnchorPosY(rect, y, duration), std::move(onComplete), std::move(onStart), std::nullopt);
}

void PanelSlide::Stop() {
    m_tween->Kill(false);
    m_tween.Reset();
    // A fade cut short would leave the panel partly transparent. If it is cut before the middle,
    // the panel has not been moved yet and reappears at its old position.
    if (orin::ui::CanvasGroup* group = m_fadeGroup.Get()) group->SetAlpha(1.0f);
    // Forgotten so that a later Stop leaves the group's alpha alone unless another fade has run.
    m_fadeGroup.Reset();
}

}  // namespace vela
