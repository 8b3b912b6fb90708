/*
 * Keeps a value within its limits and shows it as a fraction from 0 to 1 through the anchors of
 * the fill and handle rects. Pointer input goes the other way: UpdateDrag turns a place along
 * ClickRect into a fraction, and SetNormalizedValue turns that into a value. Set clamps, drops
 * unchanged values, updates the visuals and then notifies, so listeners see the rects already
 * moved.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"

namespace orin::ui {

void Slider::SetMinValue(float v) {
    m_minValue = m_wholeNumbers ? std::round(v) : v;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    m_maxValue = m_wholeNumbers ? std::round(v) : v;
    Set(m_value, true);
    // Needed even when Set finds the value unchanged, because the fraction still shifts: 5 of 0 to
    // 10 shows at 0.5, but at 0.25 once the maximum is 20.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    m_wholeNumbers = on;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction d) {
    m_direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* r) {
    m_fillRect = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    m_handleRect = r;
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    // The limits may be given in reverse, and std::clamp requires the lower one first.
    const float lo = std::min(m_minValue, m_maxValue);
    const float hi = std::max(m_minValue, m_maxValue);
    float out = std::clamp(v, lo, hi);
    if (m_wholeNumbers) out = std::round(out);
    return out;
}

void Slider::Set(float v, bool notify) {
    const float next = ClampValue(v);
    if (next == m_value) return;
    m_value = next;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(m_value);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (m_maxValue == m_minValue) return 0.0f;
    // Reversed limits work too, as both signs cancel: 4 between 10 and 0 gives -6 / -10, or 0.6.
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(m_minValue + (m_maxValue - m_minValue) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const int a = axis();
    if (RectTransform* fill = m_fillRect.Get()) {
        Vec2 amin = fill->anchorMin();
        Vec2 amax = fill->anchorMax();
        float& lo = a == 0 ? amin.x : amin.y;
        float& hi = a == 0 ? amax.x : amax.y;
        if (reversed()) {
            // The fill grows from the far end: at 0.3 it spans 0.7 to 1, and the handle sits at
            // 0.7. Anchors on the other axis are kept.
            lo = 1.0f - t;
            hi = 1.0f;
        } else {
            lo = 0.0f;
            hi = t;
        }
        fill->SetAnchors(amin, amax);
    }
    if (RectTransform* handle = m_handleRect.Get()) {
        Vec2 amin = handle->anchorMin();
        Vec2 amax = handle->anchorMax();
        const float at = reversed() ? 1.0f - t : t;
        if (a == 0) {
            amin.x = amax.x = at;
        } else {
            amin.y = amax.y = at;
        }
        handle->SetAnchors(amin, amax);
    }
}

RectTransform* Slider::ClickRect() const {
    if (RectTransform* h = m_handleRect.Get()) {
        // Anchors are fractions of the parent's rect, so measuring the pointer in that same rect
        // makes the handle land under it.
        if (RectTransform* p = h->parentRect()) return p;
    }
    if (RectTransform* f = m_fillRect.Get()) {
        if (RectTransform* p = f->parentRect()) return p;
    }
    return rectTransform();
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* area = ClickRect();
    const Rect r = area->rect();
    const Vec2 local = area->InverseTransformPoint(eventData.position);
    const int a = axis();
    const float length = a == 0 ? r.width : r.height;
    if (length <= 0.0f) return;
    // Local points count from the pivot, so the rect's minimum is subtracted. In a rect 200 wide
    // with a centred pivot, a local x of 50 is 150 along, or 0.75.
    const float along = (a == 0 ? local.x - r.x : local.y - r.y) - m_dragOffset;
    float t = std::clamp(along / length, 0.0f, 1.0f);
    if (reversed()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(eventData);
    m_dragOffset = 0.0f;
    // Pressing the handle grabs it where it was pressed; pressing the track
    // jumps the value to the press.
    RectTransform* handle = m_handleRect.Get();
    if (handle && handle->ContainsWorldPoint(eventData.position)) {
        RectTransform* area = ClickRect();
        const Vec2 press = area->InverseTransformPoint(eventData.position);
        const Vec2 centre = area->InverseTransformPoint(handle->worldCenter());
        // A press 8 units right of the centre stores 8, which UpdateDrag subtracts, so the handle
        // does not jump when the drag starts.
        m_dragOffset = axis() == 0 ? press.x - centre.x : press.y - centre.y;
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnEnable() {
    Selectable::OnEnable();
    // OnFieldsApplied sets the value without moving the rects, so they are brought in line here.
    UpdateVisuals();
}

void Slider::Fields(FieldMap& f) {
    Selectable::Fields(f);
    f("minValue", m_minValue);
    f("maxValue", m_maxValue);
    f("wholeNumbers", m_wholeNumbers);
    f("value", m_value);
    f("direction", m_direction);
    f("fillRect", m_fillRect);
    f("handleRect", m_handleRect);
    f("onValueChanged", onValueChanged);
}

// Clamping waits until the fields are in, since it needs both limits and the whole-number flag. It
// writes directly, so listeners get no notice.
void Slider::OnFieldsApplied() { m_value = ClampValue(m_value); }

}  // namespace orin::ui
