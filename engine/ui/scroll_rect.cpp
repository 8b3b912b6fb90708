/*
 * Moves the content by writing its anchored position, from three sides: the program's setters, the
 * drag handlers, and LateUpdate, which applies spring, inertia or clamping while no drag is on.
 * They share CalculateOffset, which compares content and view in the viewport's local space.
 * OnBeginDrag must come before OnDrag, since it records the start that drag positions are measured
 * from. During a drag LateUpdate only samples the velocity that inertia uses after the release,
 * and it ends by checking whether a notice is due.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/resources/field_map.h"

namespace orin::ui {
namespace {

float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// The share of an overshoot a drag keeps: it grows ever slower with the
// distance, so the content can be pulled past its edge but not far.
float RubberDelta(float overStretching, float viewSize) {
    // A view without size has no scale to measure the pull against, and the division below would
    // fail.
    if (viewSize <= 0.0f) return 0.0f;
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    // The result approaches viewSize but never reaches it. With a view of 100, an overshoot of 100
    // gives about 35.5 and one of 1000 about 84.6.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// A critically damped spring towards `target` over about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the elasticity is set to 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A cheap approximation of exp(-x). It stays between 0 and 1 for any x from 0 up, so a long
    // frame cannot make the spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.0f) == (output > target)) {
        // The two sides agree once the output has reached or crossed the target from either
        // direction: from 0 towards 10, an output of 10.4 becomes 10 and the speed is dropped.
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace

void ScrollRect::SetContent(RectTransform* content) {
    m_content = content;
    // Forces a notice in the next LateUpdate, even if the new content has the same position and
    // size as the old.
    m_hasPrev = false;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = m_viewport.Get()) return v;
    return rectTransform();
}

Rect ScrollRect::viewBounds() const { return viewport()->rect(); }

Rect ScrollRect::contentBounds() const {
    RectTransform* c = m_content.Get();
    if (!c) return {};
    RectTransform* view = viewport();
    const auto corners = c->GetWorldCorners();
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Going through world corners gives an axis-aligned box in viewport space, even for
        // rotated content.
        const Vec2 p = view->InverseTransformPoint(corners[i]);
        if (i == 0) {
            // The first corner seeds the box; otherwise the initial zeros would stretch it to the
            // viewport's pivot.
            x0 = x1 = p.x;
            y0 = y1 = p.y;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect bounds{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view counts as view-sized around its pivot,
    // so clamping holds it where its pivot says (a top-pivoted list stays
    // at the top).
    const Rect vb = viewBounds();
    const Vec2 pivot = c->pivot();
    if (bounds.width < vb.width) {
        const float px = bounds.x + bounds.width * pivot.x;
        bounds.x = px - vb.width * pivot.x;
        bounds.width = vb.width;
    }
    if (bounds.height < vb.height) {
        // Example: a view from -50 to 50 and content from 10 to 50 with pivot y 1. The pivot lies
        // at 50, so the box becomes -50 to 50 and no offset results.
        const float py = bounds.y + bounds.height * pivot.y;
        bounds.y = py - vb.height * pivot.y;
        bounds.height = vb.height;
    }
    return bounds;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const { return CalculateOffset(delta, m_horizontal, m_vertical); }

Vec2 ScrollRect::CalculateOffset(Vec2 delta, bool horizontal, bool vertical) const {
    Vec2 offset;
    if (m_movementType == MovementType::Unrestricted || !m_content) return offset;
    const Rect cb = contentBounds();
    const Rect vb = viewBounds();
    if (horizontal) {
        const float minX = cb.xMin() + delta.x;
        const float maxX = cb.xMax() + delta.x;
        // With a view of 0 to 100 and content of 0 to 300, a delta of 20 gives -20 and a delta of
        // -250 gives 50. The bounds are never smaller than the view, so a gap opens on one side at
        // a time.
        if (minX > vb.xMin()) {
            offset.x = vb.xMin() - minX;
        } else if (maxX < vb.xMax()) {
            offset.x = vb.xMax() - maxX;
        }
    }
    if (vertical) {
        const float minY = cb.yMin() + delta.y;
        const float maxY = cb.yMax() + delta.y;
        if (maxY < vb.yMax()) {
            offset.y = vb.yMax() - maxY;
        } else if (minY > vb.yMin()) {
            offset.y = vb.yMin() - minY;
        }
    }
    return offset;
}

Vec2 ScrollRect::contentPosition() const {
    RectTransform* c = m_content.Get();
    return c ? c->anchoredPosition() : Vec2{};
}

void ScrollRect::SetAnchored(Vec2 position) {
    RectTransform* c = m_content.Get();
    if (!c) return;
    Vec2 p = c->anchoredPosition();
    // An axis the player cannot scroll keeps its current value, so a position set there by the
    // program survives drags and inertia.
    if (m_horizontal) p.x = position.x;
    if (m_vertical) p.y = position.y;
    c->SetAnchoredPosition(p);
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = m_content.Get();
    if (!c) return;
    // The program's own move: it reaches every axis, also one the player
    // cannot scroll at the moment.
    c->SetAnchoredPosition(position);
    // The position has to be written first, because CalculateOffset measures the content where it
    // now is. Elastic content may stay outside here; LateUpdate springs it back on the scrollable
    // axes.
    if (m_movementType == MovementType::Clamped) c->SetAnchoredPosition(position + CalculateOffset({}, true, true));
}

float ScrollRect::NormalizedPosition(int axis) const {
    if (!m_content) return 0.0f;
    const Rect cb = contentBounds();
    const Rect vb = viewBounds();
    const float contentSize = At(cb.size(), axis);
    const float viewSize = At(vb.size(), axis);
    const float contentMin = At(cb.min(), axis);
    const float viewMin = At(vb.min(), axis);
    // Nothing is hidden, so there is no range to divide by. contentBounds widens small content to
    // the view size, which brings it here too.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    // With a view of 0 to 100 and content 300 long, a content minimum of -200 gives 1 and 0 gives
    // 0. Content pulled past its edge gives values outside that range: a minimum of 20 gives -0.1.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    RectTransform* c = m_content.Get();
    if (!c) return;
    const Rect cb = contentBounds();
    const Rect vb = viewBounds();
    const float hidden = At(cb.size(), axis) - At(vb.size(), axis);
    const float targetMin = At(vb.min(), axis) - value * hidden;
    Vec2 p = c->anchoredPosition();
    // Only the difference between wanted and present minimum is added, so the content's anchors
    // and pivot need not be known.
    At(p, axis) += targetMin - At(cb.min(), axis);
    SetContentPosition(p);
    // Left-over speed would carry the content away from the position just set.
    m_velocity = {};
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
    SetNormalizedPosition(0, v.x);
    SetNormalizedPosition(1, v.y);
}

void ScrollRect::NotifyIfMoved() {
    RectTransform* c = m_content.Get();
    if (!c) return;
    const Vec2 position = c->anchoredPosition();
    const Vec2 contentSize = c->rect().size();
    const Vec2 viewSize = viewport()->rect().size();
    if (m_hasPrev && position == m_prevPosition && contentSize == m_prevContentSize && viewSize == m_prevViewSize) return;
    m_hasPrev = true;
    m_prevPosition = position;
    m_prevContentSize = contentSize;
    m_prevViewSize = viewSize;
    // The new state is stored before the call, so a listener that moves the content causes another
    // notice in the next LateUpdate.
    onValueChanged.Invoke(normalizedPosition());
}

// Stops gliding content. Content past an elastic edge still springs back, since LateUpdate also
// acts on the offset alone.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*eventData*/) { m_velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    RectTransform* c = m_content.Get();
    if (!c || !isActiveAndEnabled()) return;
    m_pointerStartLocal = viewport()->InverseTransformPoint(eventData.position);
    m_contentStartPosition = c->anchoredPosition();
    // Starts the speed samples here, so movement before the drag does not count towards the
    // release speed.
    m_dragPrevPosition = m_contentStartPosition;
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* c = m_content.Get();
    if (!c || !m_dragging || !isActiveAndEnabled()) return;
    const Vec2 local = viewport()->InverseTransformPoint(eventData.position);
    // Measured from the start of the drag rather than the last event, so edge corrections do not
    // add up.
    Vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    // CalculateOffset expects a delta from the content's present place, not from the drag's start.
    const Vec2 offset = CalculateOffset(position - c->anchoredPosition());
    position += offset;
    if (m_movementType == MovementType::Elastic) {
        const Rect vb = viewBounds();
        // The offset has put the content back on its edge; this lets a part of the pull through
        // again. Pulled 100 past the left edge of a view 100 wide, it ends about 35.5 past it.
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, vb.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, vb.height);
    }
    SetAnchored(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*eventData*/) { m_dragging = false; }

// The first LateUpdate after enabling gives a notice even if nothing moved.
void ScrollRect::OnEnable() { m_hasPrev = false; }

void ScrollRect::OnDisable() {
    // An interrupted drag does not resume on enabling; OnDrag ignores events until the next
    // OnBeginDrag.
    m_dragging = false;
    m_velocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = m_content.Get();
    if (!c) return;
    const float dt = world().time().unscaledDeltaTime;
    const Vec2 offset = CalculateOffset({});
    if (!m_dragging && dt > 0.0f && (offset != Vec2{} || m_velocity != Vec2{})) {
        Vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (!(axis == 0 ? m_horizontal : m_vertical)) {
                // Dropped rather than kept, so the axis does not start gliding when it is unlocked
                // later.
                At(m_velocity, axis) = 0.0f;
                continue;
            }
            float& v = At(m_velocity, axis);
            if (m_movementType == MovementType::Elastic && At(offset, axis) != 0.0f) {
                float speed = v;
                At(position, axis) =
                    SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed, m_elasticity, dt);
                v = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (m_inertia) {
                // The power makes the decay independent of the frame rate: at a rate of 0.135, two
                // steps of half a second each keep about 0.367, together 0.135.
                v *= std::pow(m_decelerationRate, dt);
                if (std::fabs(v) < 1.0f) v = 0.0f;
                At(position, axis) += v * dt;
            } else {
                v = 0.0f;
            }
        }
        if (m_movementType == MovementType::Clamped) {
            // Checks the planned position before it is written. It also brings back content that a
            // resize left outside, since a non-zero offset is enough to get here.
            const Vec2 back = CalculateOffset(position - c->anchoredPosition());
            position += back;
            if (back.x != 0.0f) m_velocity.x = 0.0f;
            if (back.y != 0.0f) m_velocity.y = 0.0f;
        }
        SetAnchored(position);
    }
    if (m_dragging && m_inertia && dt > 0.0f) {
        const Vec2 current = c->anchoredPosition();
        const Vec2 speed = (current - m_dragPrevPosition) / dt;
        // Blends towards the newest speed, by a fifth in a frame of 0.02 seconds, so one jerky
        // frame does not decide the release. Frames in which the pointer rests count as well, so
        // holding still before letting go wears the speed down.
        m_velocity = Vec2::Lerp(m_velocity, speed, std::min(1.0f, dt * 10.0f));
        m_dragPrevPosition = current;
    }
    NotifyIfMoved();
}

void ScrollRect::Fields(FieldMap& f) {
    f("content", m_content);
    f("viewport", m_viewport);
    f("horizontal", m_horizontal);
    f("vertical", m_vertical);
    f("movementType", m_movementType);
    f("elasticity", m_elasticity);
    f("inertia", m_inertia);
    f("decelerationRate", m_decelerationRate);
    f("onValueChanged", onValueChanged);
}

}  // namespace orin::ui
