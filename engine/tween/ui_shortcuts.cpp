/*
 * Builds UI tweens from a small getter and setter pair for one property. The public functions
 * supply that pair and the message for a null component; Make wraps both around a Ref and passes
 * them to To with the component as target. The tween reads its start through the getter when it
 * starts, not when the function is called, and from then on writes through the setter, so a change
 * other code makes to the property meanwhile is overwritten at the next step.
 */
#include "engine/tween/ui_shortcuts.h"

#include "engine/core/assert.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace orin::tween {
namespace {

// A tween of one property of `target` read and written through `get` and
// `set`, which receive the live component. The tween body calls them only
// while the target is alive; the Ref check covers a world switch as well.
template <class T, class C, class Get, class Set>
Tween Make(C* target, T to, float duration, Get get, Set set, const char* call) {
    ORIN_ASSERT(target != nullptr, call);
    const Ref<C> ref(target);
    return To(std::function<T()>([ref, get]() -> T {
                  C* c = ref.Get();
                  // With the component gone the getter must still answer, so it gives T{}, 0 for a
                  // float, while the setter below writes nothing.
                  return c ? get(*c) : T{};
              }),
              std::function<void(T)>([ref, set](T value) {
                  if (C* c = ref.Get()) set(*c, value);
              }),
              to, duration, Ref<Object>(target));
}

}  // namespace

// Writes both coordinates: beside a DOAnchorPosX on the same rect, the two overwrite each other's
// x and the one stepped later wins.
Tween DOAnchorPos(ui::RectTransform* rect, Vec2 to, float duration) {
    return Make<Vec2>(
        rect, to, duration, [](ui::RectTransform& r) { return r.anchoredPosition(); },
        [](ui::RectTransform& r, Vec2 v) { r.SetAnchoredPosition(v); }, "DOAnchorPos(): null rect");
}

// The other coordinate is read at every step, so a tween of x and one of y
// can run on the same rect together.
Tween DOAnchorPosX(ui::RectTransform* rect, float to, float duration) {
    return Make<float>(
        rect, to, duration, [](ui::RectTransform& r) { return r.anchoredPosition().x; },
        [](ui::RectTransform& r, float x) { r.SetAnchoredPositionX(x); }, "DOAnchorPosX(): null rect");
}

Tween DOAnchorPosY(ui::RectTransform* rect, float to, float duration) {
    return Make<float>(
        rect, to, duration, [](ui::RectTransform& r) { return r.anchoredPosition().y; },
        [](ui::RectTransform& r, float y) { r.SetAnchoredPositionY(y); }, "DOAnchorPosY(): null rect");
}

Tween DOSizeDelta(ui::RectTransform* rect, Vec2 to, float duration) {
    return Make<Vec2>(
        rect, to, duration, [](ui::RectTransform& r) { return r.sizeDelta(); },
        [](ui::RectTransform& r, Vec2 v) { r.SetSizeDelta(v); }, "DOSizeDelta(): null rect");
}

Tween DOScale(ui::RectTransform* rect, float to, float duration) {
    ORIN_ASSERT(rect != nullptr, "DOScale(): null rect");
    // Passing a Vec3 picks the other overload; 0.5 becomes {0.5, 0.5, 0.5}, z included.
    return DOScale(rect, Vec3{to, to, to}, duration);
}

Tween DOScale(ui::RectTransform* rect, Vec3 to, float duration) {
    return Make<Vec3>(
        rect, to, duration, [](ui::RectTransform& r) { return r.localScale(); },
        [](ui::RectTransform& r, Vec3 v) { r.SetLocalScale(v); }, "DOScale(): null rect");
}

Tween DORotate(ui::RectTransform* rect, float degrees, float duration) {
    // The angle is interpolated as a plain number, not along the shorter way: from 350 to 10 it is
    // at 180 halfway, since 350 + (10 - 350) * 0.5 = 180.
    return Make<float>(
        rect, degrees, duration, [](ui::RectTransform& r) { return r.localEulerZ(); },
        [](ui::RectTransform& r, float z) { r.SetLocalEulerZ(z); }, "DORotate(): null rect");
}

Tween DOColor(ui::Graphic* graphic, Color to, float duration) {
    // Covers alpha too, so a DOFade on the same graphic competes with it.
    return Make<Color>(
        graphic, to, duration, [](ui::Graphic& g) { return g.color(); },
        [](ui::Graphic& g, Color c) { g.SetColor(c); }, "DOColor(): null graphic");
}

Tween DOFade(ui::Graphic* graphic, float to, float duration) {
    return Make<float>(
        graphic, to, duration, [](ui::Graphic& g) { return g.alpha(); },
        [](ui::Graphic& g, float a) { g.SetAlpha(a); }, "DOFade(): null graphic");
}

Tween DOVerticalNormalizedPos(ui::ScrollRect* scroll, float to, float duration) {
    // The end is a fraction of the scroll range, not a distance: from 0.25 to 1, half eased
    // progress writes 0.625.
    return Make<float>(
        scroll, to, duration, [](ui::ScrollRect& s) { return s.verticalNormalizedPosition(); },
        [](ui::ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); },
        "DOVerticalNormalizedPos(): null scroll rect");
}

Tween DOHorizontalNormalizedPos(ui::ScrollRect* scroll, float to, float duration) {
    return Make<float>(
        scroll, to, duration, [](ui::ScrollRect& s) { return s.horizontalNormalizedPosition(); },
        [](ui::ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); },
        "DOHorizontalNormalizedPos(): null scroll rect");
}

Tween DONormalizedPos(ui::ScrollRect* scroll, Vec2 to, float duration) {
    // One setter call moves both axes, so a single-axis tween on the same view would compete with
    // it.
    return Make<Vec2>(
        scroll, to, duration, [](ui::ScrollRect& s) { return s.normalizedPosition(); },
        [](ui::ScrollRect& s, Vec2 v) { s.SetNormalizedPosition(v); }, "DONormalizedPos(): null scroll rect");
}

}  // namespace orin::tween
