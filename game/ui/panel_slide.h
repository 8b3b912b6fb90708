#pragma once
// The one running slide of a sliding panel (an information panel, a route
// page, the store window): every slide of the panel goes through it. A new
// slide first stops the running one without running its completion, so a
// Show during a slide-out is never hidden by the old slide's end (and a
// Close during a slide-in is never shown again by it). The panel owns it as
// a field; the tween it holds is weak, so a panel that goes away ends its
// slide quietly.
//
// Under reduced motion a slide is a brief cross-fade instead: the panel
// fades out where it is, is put at the end position and fades in there,
// within Accessibility::REDUCED_MOTION_TIME, through a CanvasGroup on the
// panel (added when it has none).

#include <functional>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/canvas_group.h"

namespace orin::ui {
class RectTransform;
}

namespace vela {

class PanelSlide {
public:
    using Callback = std::function<void()>;

    // Slides `rect`'s anchored position to `to` over `duration` seconds.
    // `onStart` runs when the slide starts (before the start position is
    // read: a panel sets its off-screen start there), `onComplete` when it
    // reaches `to`. Without an ease the world's default ease is used. A duration of 0 or less puts the panel there at once,
    // running both callbacks before returning.
    void To(orin::ui::RectTransform* rect, orin::Vec2 to, float duration, Callback onComplete = {},
            Callback onStart = {}, std::optional<orin::tween::Ease> ease = std::nullopt);
    void ToX(orin::ui::RectTransform* rect, float x, float duration, Callback onComplete = {}, Callback onStart = {});
    void ToY(orin::ui::RectTransform* rect, float y, float duration, Callback onComplete = {}, Callback onStart = {});

    // Ends the running slide where it is (a cross-fade's panel fully drawn
    // again); its completion does not run.
    void Stop();
    bool IsSliding() const { return m_tween.IsActive(); }

private:
    void Start(orin::tween::Tween tween, Callback onComplete, Callback onStart, std::optional<orin::tween::Ease> ease);
    // The reduced-motion slide: `place` puts the panel at its end position.
    void CrossFade(orin::ui::RectTransform* rect, std::function<void()> place, Callback onComplete, Callback onStart);

    orin::tween::Tween m_tween;
    orin::Ref<orin::ui::CanvasGroup> m_fadeGroup;
};

}  // namespace vela
