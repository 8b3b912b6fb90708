#pragma once
// A scroll view: a content rect moved inside a viewport by dragging, with
// clamping or an elastic edge, and inertia after the release. The normalized
// position is 0 at the bottom (left) and 1 at the top (right) of the
// content. onValueChanged runs in LateUpdate, once per frame, with the
// normalized position when the content moved or changed size since the last
// notice, however it moved (drag, inertia, a setter, a script setting the
// content's anchored position): several moves in one frame give one notice
// at the final position. The content is expected to be a child of the
// viewport, without scale between.

#include <string_view>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"

namespace orin {
class FieldMap;
}

namespace orin::ui {

class ScrollRect : public UIElement,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType : int { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Event<Vec2> onValueChanged;

    RectTransform* content() const { return m_content.Get(); }
    void SetContent(RectTransform* content);
    // The viewport, or this object's rect when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { m_viewport = viewport; }

    bool horizontal() const { return m_horizontal; }
    bool vertical() const { return m_vertical; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType t) { m_movementType = t; }
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    // The share of the speed kept after one second.
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate) { m_decelerationRate = rate; }

    Vec2 velocity() const { return m_velocity; }
    void SetVelocity(Vec2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }
    bool isDragging() const { return m_dragging; }

    // The content's anchored position; setting it clamps when movement is
    // clamped and notifies. The setters here are the program's moves and
    // reach both axes: `horizontal` and `vertical` only say which way the
    // player may drag (and the content drift after a release).
    Vec2 contentPosition() const;
    void SetContentPosition(Vec2 position);

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 v);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }

    // The content's bounds and the view's, in the viewport's local space.
    Rect contentBounds() const;
    Rect viewBounds() const;

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "ScrollRect"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
    // How far the content, moved by `delta`, would have to move back to lie
    // within the view (0 with unrestricted movement, and on the axes not
    // checked: by default the ones the player cannot drag).
    Vec2 CalculateOffset(Vec2 delta) const;
    Vec2 CalculateOffset(Vec2 delta, bool horizontal, bool vertical) const;
    void SetAnchored(Vec2 position);
    void NotifyIfMoved();

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;

    Vec2 m_velocity;
    bool m_dragging = false;
    Vec2 m_pointerStartLocal;
    Vec2 m_contentStartPosition;
    Vec2 m_prevPosition;      // content position at the last notice
    Vec2 m_prevContentSize;
    Vec2 m_prevViewSize;
    Vec2 m_dragPrevPosition;  // for the release speed
    bool m_hasPrev = false;
};

}  // namespace orin::ui
