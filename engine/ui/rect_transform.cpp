/*
 * Computes a rectangle's place from its anchors, pivot, anchored position, size delta, scale and
 * rotation, relative to the parent's rectangle. The basic setters store a value and mark it dirty;
 * getters of derived state call Ensure, which brings the ancestors up to date and then recomputes
 * this one if it or its parent changed. A recompute raises m_version, and a child compares that
 * with the version it last saw to learn that its parent moved. Cached members such as m_rect and
 * m_world are current only after Ensure has run.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"

namespace orin::ui {

RectTransform* RectTransform::Of(GameObject* object) {
    ORIN_ASSERT(object != nullptr, "RectTransform::Of(): null object");
    if (auto* rt = object->GetComponent<RectTransform>()) return rt;
    return object->AddComponent<RectTransform>();
}

RectTransform* RectTransform::Create(std::string name, GameObject* parent, bool active) {
    World& world = parent ? parent->world() : World::Get();
    GameObject* object = world.CreateObject(std::move(name), parent, active);
    return object->AddComponent<RectTransform>();
}

// ---- setters ------------------------------------------------------------------

void RectTransform::SetAnchorMin(Vec2 v) {
    // An equal value returns before MarkDirty, because a needless recompute would raise m_version
    // and make the descendants recompute too. The setters below do the same.
    if (v == m_anchorMin) return;
    m_anchorMin = v;
    MarkDirty();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == m_anchorMax) return;
    m_anchorMax = v;
    MarkDirty();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void RectTransform::SetPivot(Vec2 v) {
    if (v == m_pivot) return;
    m_pivot = v;
    MarkDirty();
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (v == m_anchoredPosition) return;
    m_anchoredPosition = v;
    MarkDirty();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == m_sizeDelta) return;
    m_sizeDelta = v;
    MarkDirty();
}

void RectTransform::SetLocalScale(Vec3 v) {
    if (v == m_localScale) return;
    m_localScale = v;
    MarkDirty();
}

void RectTransform::SetLocalEulerZ(float degrees) {
    if (degrees == m_eulerZ) return;
    m_eulerZ = degrees;
    MarkDirty();
}

// The min corner measured from the anchor rect's min corner. With position 10, size delta 40 and
// pivot 0.25 it is 10 - 10 = 0, and offsetMax is 10 + 30 = 40.
Vec2 RectTransform::offsetMin() const { return m_anchoredPosition - Vec2::Scale(m_sizeDelta, m_pivot); }

Vec2 RectTransform::offsetMax() const {
    return m_anchoredPosition + Vec2::Scale(m_sizeDelta, Vec2(1.0f - m_pivot.x, 1.0f - m_pivot.y));
}

// Moves the min corner and leaves the max corner in place. With pivot 0.5 and a delta of 10, the
// size delta drops by 10 and the position rises by 5, so the far edge stays where it was.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 delta = v - offsetMin();
    SetSizeDelta(m_sizeDelta - delta);
    SetAnchoredPosition(m_anchoredPosition + Vec2::Scale(delta, Vec2(1.0f - m_pivot.x, 1.0f - m_pivot.y)));
}

// The mirror case: the min corner stays, so the position takes delta times the pivot.
void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 delta = v - offsetMax();
    SetSizeDelta(m_sizeDelta + delta);
    SetAnchoredPosition(m_anchoredPosition + Vec2::Scale(delta, m_pivot));
}

// Solves size = anchor span * parent size + size delta for the size delta. In a parent 800 wide
// with anchors at 0.25 and 0.75, a width of 300 gives 300 - 400 = -100. Without a parent rect the
// size delta is the size itself.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* p = parentRect();
    const Vec2 parentSize = p ? p->rect().size() : Vec2{};
    Vec2 sd = m_sizeDelta;
    if (axis == Axis::Horizontal) {
        sd.x = size - parentSize.x * (m_anchorMax.x - m_anchorMin.x);
    } else {
        sd.y = size - parentSize.y * (m_anchorMax.y - m_anchorMin.y);
    }
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    // Right and Top count from the far side of the parent.
    const bool fromFar = edge == Edge::Right || edge == Edge::Top;
    const float anchor = fromFar ? 1.0f : 0.0f;
    Vec2 amin = m_anchorMin, amax = m_anchorMax, ap = m_anchoredPosition, sd = m_sizeDelta;
    if (horizontal) {
        amin.x = amax.x = anchor;
        sd.x = size;
        // The position is that of the pivot, seen from the chosen edge. For Right with inset 10,
        // size 100 and pivot 0.5 it is -10 - 50 = -60, which puts the right edge 10 inside the
        // parent.
        ap.x = fromFar ? -inset - size * (1.0f - m_pivot.x) : inset + size * m_pivot.x;
    } else {
        amin.y = amax.y = anchor;
        sd.y = size;
        ap.y = fromFar ? -inset - size * (1.0f - m_pivot.y) : inset + size * m_pivot.y;
    }
    SetAnchors(amin, amax);
    SetSizeDelta(sd);
    SetAnchoredPosition(ap);
}

void RectTransform::SetDrivenAsRoot(Vec2 size) {
    // From here on Recompute takes the size delta as the full size and ignores the parent, the
    // anchors and the anchored position.
    m_drivenRoot = true;
    SetSizeDelta(size);
    // SetSizeDelta returns early on an equal size, yet the switch to a driven root still needs a
    // recompute.
    MarkDirty();
}

// ---- derived state ------------------------------------------------------------

RectTransform* RectTransform::parentRect() const {
    const GameObject* go = gameObject();
    if (!go || m_drivenRoot) return nullptr;
    const GameObject* p = go->parent();
    // The handle check catches a cached component that was destroyed while the parent object
    // stayed the same. A null result is looked up again at each call, so a RectTransform added to
    // the parent later is found.
    const bool stale = p != m_parentObject || !m_parentRect || ResolveHandle(m_parentRectHandle) == nullptr;
    if (stale) {
        m_parentObject = p;
        m_parentRect = p ? p->GetComponent<RectTransform>() : nullptr;
        m_parentRectHandle = m_parentRect ? m_parentRect->GetHandle() : Handle{};
    }
    return m_parentRect;
}

void RectTransform::Ensure() const {
    const RectTransform* p = parentRect();
    std::uint64_t parentVersion = 0;
    Handle parentHandle;
    if (p) {
        p->Ensure();
        parentVersion = p->m_version;
        parentHandle = p->GetHandle();
    }
    // The handle is compared along with the version, since a new parent may happen to have the
    // same version number as the old one.
    if (!m_dirty && parentHandle == m_seenParent && parentVersion == m_seenParentVersion) return;
    Recompute(p);
    m_seenParent = parentHandle;
    m_seenParentVersion = parentVersion;
    m_dirty = false;
    ++m_version;
}

void RectTransform::Recompute(const RectTransform* parent) const {
    if (m_drivenRoot) {
        m_rect = {-m_pivot.x * m_sizeDelta.x, -m_pivot.y * m_sizeDelta.y, m_sizeDelta.x, m_sizeDelta.y};
        // Puts the min corner at the world origin when unscaled and unrotated: 800 x 600 with
        // pivot 0.5 sits at (400, 300) and its rect starts at (-400, -300).
        m_localPosition = Vec2::Scale(m_sizeDelta, m_pivot);
        m_world = Affine2D::TRS(m_localPosition, m_eulerZ, {m_localScale.x, m_localScale.y});
        m_inverseValid = false;
        return;
    }
    Vec2 parentSize, parentMin;
    Affine2D parentWorld;
    if (parent) {
        parentSize = parent->m_rect.size();
        parentMin = parent->m_rect.min();
        parentWorld = parent->m_world;
    }
    // Anchors 0 to 1 in a parent 200 wide with a size delta of -20 give a width of 180. The rect
    // is laid out around the pivot, which is the local origin.
    const Vec2 size = Vec2::Scale(m_anchorMax - m_anchorMin, parentSize) + m_sizeDelta;
    m_rect = {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
    // The anchored position is measured from the point of the anchor rect
    // that the pivot sits at.
    const Vec2 anchorPoint = m_anchorMin + Vec2::Scale(m_anchorMax - m_anchorMin, m_pivot);
    m_localPosition = parentMin + Vec2::Scale(anchorPoint, parentSize) + m_anchoredPosition;
    m_world = parentWorld * Affine2D::TRS(m_localPosition, m_eulerZ, {m_localScale.x, m_localScale.y});
    m_inverseValid = false;
}

std::uint64_t RectTransform::version() const {
    Ensure();
    return m_version;
}

Rect RectTransform::rect() const {
    Ensure();
    return m_rect;
}

Vec3 RectTransform::localPosition() const {
    Ensure();
    return {m_localPosition.x, m_localPosition.y, 0.0f};
}

void RectTransform::SetLocalPosition(Vec3 p) {
    const Vec3 current = localPosition();
    // The local position is the anchored position plus a term that does not depend on it, so
    // shifting by the difference lands on p.
    SetAnchoredPosition(m_anchoredPosition + Vec2(p.x - current.x, p.y - current.y));
}

Vec3 RectTransform::position() const {
    Ensure();
    return {m_world.tx, m_world.ty, 0.0f};
}

void RectTransform::SetPosition(Vec3 p) {
    const RectTransform* parent = parentRect();
    Vec2 local{p.x, p.y};
    // The parent's local space is the one SetLocalPosition works in; without a parent rect, world
    // and local coordinates are the same.
    if (parent) local = parent->InverseTransformPoint(local);
    SetLocalPosition({local.x, local.y, 0.0f});
}

const Affine2D& RectTransform::localToWorld() const {
    Ensure();
    return m_world;
}

const Affine2D& RectTransform::worldToLocal() const {
    Ensure();
    // The inverse is worked out on first demand after a recompute, so rects that are never
    // hit-tested or mapped back don't pay for it.
    if (!m_inverseValid) {
        m_world.Inverse(m_worldInverse);
        m_inverseValid = true;
    }
    return m_worldInverse;
}

std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vec2{r.xMin(), r.yMin()}, Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.yMin()}};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
    std::array<Vec2, 4> corners = GetLocalCorners();
    // GetLocalCorners has already run Ensure through rect(), so m_world is current here.
    for (Vec2& c : corners) c = m_world.Apply(c);
    return corners;
}

// The axis-aligned box around the four transformed corners, so it grows with rotation: a 100 x 100
// rect turned by 45 degrees gives about 141 x 141.
Rect RectTransform::worldBounds() const {
    const auto corners = GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    // Must come before the two members below are read, because this call runs Ensure.
    const Affine2D& inv = worldToLocal();
    if (m_world.Determinant() == 0.0f) return false;  // scaled to nothing: covers no point
    return m_rect.Contains(inv.Apply(world));
}

// ---- hierarchy ----------------------------------------------------------------

std::size_t RectTransform::childCount() const { return gameObject() ? gameObject()->ChildCount() : 0; }

RectTransform* RectTransform::GetChild(std::size_t index) const {
    return gameObject()->GetChild(index)->GetComponent<RectTransform>();
}

int RectTransform::GetSiblingIndex() const { return gameObject()->GetSiblingIndex(); }

void RectTransform::SetSiblingIndex(int index) { gameObject()->SetSiblingIndex(index); }

void RectTransform::SetAsFirstSibling() { gameObject()->SetAsFirstSibling(); }

void RectTransform::SetAsLastSibling() { gameObject()->SetAsLastSibling(); }

void RectTransform::SetParent(RectTransform* parent, int siblingIndex) {
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr, siblingIndex);
}

void RectTransform::Fields(FieldMap& f) {
    f("anchorMin", m_anchorMin);
    f("anchorMax", m_anchorMax);
    f("pivot", m_pivot);
    f("anchoredPosition", m_anchoredPosition);
    f("sizeDelta", m_sizeDelta);
    f("localScale", m_localScale);
    f("rotation", m_eulerZ);
    // Offsets are another view of position and size: given after the
    // anchors and pivot, they are applied on top.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vec2 offMin{nan, nan};
    Vec2 offMax{nan, nan};
    f("offsetMin", offMin);
    f("offsetMax", offMax);
    // An offset still NaN was not supplied and is skipped. Each setter keeps the opposite corner
    // fixed, so one offset may be given without the other.
    if (!std::isnan(offMin.x)) SetOffsetMin(offMin);
    if (!std::isnan(offMax.x)) SetOffsetMax(offMax);
}

}  // namespace orin::ui
