#pragma once
// Tweens of UI properties in one call: a rect's anchored position, size,
// scale and rotation about the axis facing the viewer, a graphic's colour and
// alpha, and a scroll view's normalized position. Each tween has its UI
// component as target, so it ends quietly when the component goes and
// DOKill(component) finds it; the getter and setter reach the component
// through a Ref, never a raw pointer. A null component is a caller error.
//
//   orin::tween::DOAnchorPosX(panel, 0.0f, 0.4f)->SetEase(Ease::OutCubic);
//   orin::tween::DOFade(image, 0.0f, 0.3f)->OnComplete([] { ... });

#include "engine/core/math.h"
#include "engine/tween/tween_handle.h"

namespace orin::ui {
class Graphic;
class RectTransform;
class ScrollRect;
}  // namespace orin::ui

namespace orin::tween {

Tween DOAnchorPos(ui::RectTransform* rect, Vec2 to, float duration);
Tween DOAnchorPosX(ui::RectTransform* rect, float to, float duration);
Tween DOAnchorPosY(ui::RectTransform* rect, float to, float duration);
Tween DOSizeDelta(ui::RectTransform* rect, Vec2 to, float duration);

// The local scale: the same factor on every axis, or one per axis.
Tween DOScale(ui::RectTransform* rect, float to, float duration);
Tween DOScale(ui::RectTransform* rect, Vec3 to, float duration);

// The rotation in degrees about the axis facing the viewer (counter-clockwise
// positive). With SetRelative the end is the current rotation plus `degrees`,
// so a full turn is DORotate(icon, 360, 1)->SetRelative().
Tween DORotate(ui::RectTransform* rect, float degrees, float duration);

// The graphic's own colour (not the tint a selectable lays over it).
Tween DOColor(ui::Graphic* graphic, Color to, float duration);
// Only the alpha of the graphic's colour.
Tween DOFade(ui::Graphic* graphic, float to, float duration);

// The scroll view's normalized position: 0 at the bottom (left), 1 at the top
// (right). Clamped scroll views clamp each step as their setter does.
Tween DOVerticalNormalizedPos(ui::ScrollRect* scroll, float to, float duration);
Tween DOHorizontalNormalizedPos(ui::ScrollRect* scroll, float to, float duration);
Tween DONormalizedPos(ui::ScrollRect* scroll, Vec2 to, float duration);

}  // namespace orin::tween
