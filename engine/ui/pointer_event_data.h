#pragma once
// What the event system tells handlers about one pointer: where it is, where
// it went down, the object it pressed and the one it drags, whether it is
// dragging, and when and how often it was pressed in a row. One per pointer,
// kept from its press to its release (objects held as Refs, so a handler that
// destroys its object leaves no dangling pointer).

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace orin::ui {

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;       // canvas units
    Vec2 delta;          // since the previous event of this pointer
    Vec2 pressPosition;  // where it went down
    double clickTime = 0.0;  // unscaled time of the last press
    int clickCount = 0;      // presses on the same object within the double-tap time
    bool dragging = false;
    // Begin-drag waits for the pointer to travel the drag threshold; a
    // handler of the potential drag may turn that off (sliders follow at once).
    bool useDragThreshold = true;
    bool eligibleForClick = false;

    Ref<GameObject> pointerCurrentRaycast;  // the topmost object under the pointer now
    Ref<GameObject> pointerPressRaycast;    // the topmost object under the press
    Ref<GameObject> pointerPress;           // the object that took the press (or will take the click)
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;            // the object that takes the drag

    bool used = false;
    void Use() { used = true; }
};

}  // namespace orin::ui
