#pragma once
// The one running slide of a sliding panel (an information panel, a route
// page, the store window): every slide of the panel goes through it. A new
// slide first stops the running one without running its completion, so a
// Show during a slide-out is never hidden by the old slide's end (and a
// Close during a slide-in is never shown again by it). The panel owns it as
// a field; the tween it holds is weak, so a panel that goes away ends its
// slide quietly.

#include <functional>
#include <optional>

#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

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

    // Ends the running slide where it is; its completion does not run.
    void Stop();
    bool IsSliding() const { return m_tween.IsActive(); }

private:
    void Start(orin::tween::Tween tween, Callback onComplete, Callback onStart, std::optional<orin::tween::Ease> ease);

    orin::tween::Tween m_tween;
};

}  // namespace vela
