#pragma once
// The rect of a UI object: anchors in the parent's rect, a pivot, an anchored
// position and a size delta (or the equivalent offsets), a scale and a
// rotation about the axis facing the viewer. Every UI object has one; the
// root is a Canvas (the 1080 x 1920 design canvas). Positions are canvas
// units, y up.
//
// The computed rect and the local-to-canvas matrix are derived state: a read
// recomputes them when this object, a parent or the parenting changed since
// the last read (each rect remembers the version of its parent it was
// computed from), so layout is always current and costs nothing while
// nothing moves.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/affine.h"

namespace orin {
class FieldMap;
class GameObject;
}  // namespace orin

namespace orin::ui {

enum class Axis : int { Horizontal = 0, Vertical = 1 };
enum class Edge : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class RectTransform : public Component {
public:
    // The RectTransform of `object`, added when it has none.
    static RectTransform* Of(GameObject* object);
    // A new UI object under `parent` (nullptr: top level) with a RectTransform.
    static RectTransform* Create(std::string name, GameObject* parent, bool active = true);

    Vec2 anchorMin() const { return m_anchorMin; }
    Vec2 anchorMax() const { return m_anchorMax; }
    Vec2 pivot() const { return m_pivot; }
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    Vec2 sizeDelta() const { return m_sizeDelta; }
    Vec3 localScale() const { return m_localScale; }
    float localEulerZ() const { return m_eulerZ; }
    Vec3 localEulerAngles() const { return {0.0f, 0.0f, m_eulerZ}; }

    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    // Moves the pivot; the anchored position stays, so the rect moves.
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, m_anchoredPosition.y}); }
    void SetAnchoredPositionY(float y) { SetAnchoredPosition({m_anchoredPosition.x, y}); }
    void SetSizeDelta(Vec2 v);
    void SetLocalScale(Vec3 v);
    void SetLocalEulerZ(float degrees);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalEulerZ(degrees.z); }

    // The lower-left and upper-right corners relative to the anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The size along one axis, keeping the anchors (sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, with that size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rect in local space: the pivot is the origin.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // The pivot's position in the parent's local space.
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    // The pivot's position in canvas space.
    Vec3 position() const;
    void SetPosition(Vec3 p);

    const Affine2D& localToWorld() const;
    const Affine2D& worldToLocal() const;
    Vec2 TransformPoint(Vec2 local) const { return localToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return worldToLocal().Apply(world); }
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> GetLocalCorners() const;
    std::array<Vec2, 4> GetWorldCorners() const;
    // The axis-aligned bounds of the world corners.
    Rect worldBounds() const;
    Vec2 worldCenter() const { return TransformPoint(rect().center()); }
    bool ContainsWorldPoint(Vec2 world) const;

    // Grows every time the rect or the matrix is recomputed.
    std::uint64_t version() const;

    RectTransform* parentRect() const;
    std::size_t childCount() const;
    // The RectTransform of the index-th child (nullptr if that child has none).
    RectTransform* GetChild(std::size_t index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetParent(RectTransform* parent, int siblingIndex = -1);

    // Drives the rect from outside (a Canvas): size and position no longer
    // follow a parent.
    void SetDrivenAsRoot(Vec2 size);

    void Fields(FieldMap& f);
    void OnFieldsApplied() { m_dirty = true; }
    std::string_view TypeName() const override { return "RectTransform"; }

private:
    void Ensure() const;
    void Recompute(const RectTransform* parent) const;
    void MarkDirty() { m_dirty = true; }

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0.0f, 0.0f};
    Vec2 m_sizeDelta{100.0f, 100.0f};
    Vec3 m_localScale{1.0f, 1.0f, 1.0f};
    float m_eulerZ = 0.0f;
    bool m_drivenRoot = false;

    // Derived.
    mutable bool m_dirty = true;
    mutable std::uint64_t m_version = 0;
    mutable Handle m_seenParent;
    mutable std::uint64_t m_seenParentVersion = 0;
    mutable const GameObject* m_parentObject = nullptr;
    mutable RectTransform* m_parentRect = nullptr;
    mutable Handle m_parentRectHandle;
    mutable Rect m_rect;
    mutable Vec2 m_localPosition;
    mutable Affine2D m_world;
    mutable Affine2D m_worldInverse;
    mutable bool m_inverseValid = false;
};

}  // namespace orin::ui
