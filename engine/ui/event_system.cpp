/*
 * Turns pointer events into handler calls, keeping one record per pointer id between events. Press
 * hit-tests the point and stores which object took the press and which would take a drag; Move and
 * Release then work from those stored objects, whatever lies under the pointer by that time.
 * Handlers can change the event data or destroy objects, so the stored targets are read again
 * after calls into them. Hit testing walks canvases and children from last to first, the reverse
 * of drawing order.
 */
#include "engine/ui/event_system.h"

#include <exception>

#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_system.h"

namespace orin::ui {

EventSystem::EventSystem(UISystem& system) : m_system(system) {}

EventSystem& EventSystem::Get() { return UISystem::Get().eventSystem(); }

// Must run inside a catch block, since the text comes from std::current_exception.
void EventSystem::ReportHandlerFailure(const Component* c) {
    std::string message = "EventSystem: a handler of ";
    message += c ? std::string(c->TypeName()) : std::string("?");
    if (c && c->gameObject()) message += " on \"" + c->gameObject()->GetPath() + "\"";
    message += " failed: " + DescribeException(std::current_exception());
    ReportError(message);
}

void EventSystem::SetEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    // Release does not look at m_enabled, so held objects still get their up and end-drag calls
    // although the flag is already off.
    if (!on) CancelAll();
}

void EventSystem::Process() {
    if (!m_enabled) return;
    for (const PointerEvent& e : m_system.world().input().PointerEvents()) ProcessPointerEvent(e);
}

// Adds a record the first time an id is seen and keeps it after release, so the next press can
// still be matched for a multi-click. The returned reference holds only until another id is added,
// because push_back may move the records.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : m_pointers) {
        if (p.id == id) return p;
    }
    m_pointers.push_back({});
    m_pointers.back().id = id;
    m_pointers.back().data.pointerId = id;
    return m_pointers.back();
}

void EventSystem::ProcessPointerEvent(const PointerEvent& e) {
    Pointer& p = PointerFor(e.pointerId);
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            // A press without a release (a lost up event) ends the old one first.
            if (p.pressed) Release(p, e);
            Press(p, e);
            break;
        case PointerEvent::Kind::Move:
            Move(p, e);
            break;
        case PointerEvent::Kind::Up:
            Release(p, e);
            break;
    }
}

void EventSystem::Press(Pointer& p, const PointerEvent& e) {
    PointerEventData& d = p.data;
    d.position = e.position;
    d.delta = {};
    d.pressPosition = e.position;
    d.dragging = false;
    // Reset on each press, before OnInitializePotentialDrag runs, so a drag handler can turn the
    // threshold off for this press only.
    d.useDragThreshold = true;
    d.eligibleForClick = true;
    d.used = false;
    GameObject* hit = Raycast(e.position);
    d.pointerCurrentRaycast = hit;
    d.pointerPressRaycast = hit;

    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(hit, d, &IPointerDownHandler::OnPointerDown);
    // An object that handles clicks but not presses, such as DropdownBlocker, still has to be
    // remembered here, or Release would have nothing to click.
    if (!press) press = GetEventHandler<IPointerClickHandler>(hit);
    // Each gap is measured from the previous press, not from the first: presses on one object at
    // 1.00, 1.25 and 1.60 seconds count 1, 2 and then 1 again, as the last gap is 0.35.
    if (press && press == d.lastPress.Get() && e.time - d.clickTime < kMultiClickTime) {
        ++d.clickCount;
    } else {
        d.clickCount = 1;
    }
    d.clickTime = e.time;
    d.pointerPress = press;
    d.rawPointerPress = hit;
    d.lastPress = press;
    p.pressed = true;

    // Looked up separately from the press, so a button inside a draggable parent can take the
    // press while the parent waits for the drag.
    GameObject* drag = GetEventHandler<IDragHandler>(hit);
    d.pointerDrag = drag;
    if (drag) Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Move(Pointer& p, const PointerEvent& e) {
    PointerEventData& d = p.data;
    d.delta = e.position - d.position;
    d.position = e.position;
    // A pointer that is not down only has its position and delta updated; no hit test is made for
    // it.
    if (!p.pressed) return;
    d.pointerCurrentRaycast = Raycast(e.position);
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        const Vec2 travel = e.position - d.pressPosition;
        const float threshold = m_dragThreshold;
        // Compares squares to avoid a root. With a threshold of 10, travel of (6, 8) gives 100
        // against 100 and starts the drag. Travel counts from the press point, so slow movement
        // adds up over many events.
        if (d.useDragThreshold && travel.x * travel.x + travel.y * travel.y < threshold * threshold) return;
        Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
        d.dragging = true;
        // A drag is not a tap: the pressed object lets go and no click follows.
        d.eligibleForClick = false;
        GameObject* press = d.pointerPress.Get();
        // When one object takes both press and drag it stays pressed, and its up call comes in
        // Release.
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // Read again because OnBeginDrag may have cleared the target or destroyed it. The move that
    // starts a drag also delivers the first OnDrag.
    if (GameObject* target = d.pointerDrag.Get()) Execute<IDragHandler>(target, d, &IDragHandler::OnDrag);
}

void EventSystem::Release(Pointer& p, const PointerEvent& e) {
    PointerEventData& d = p.data;
    d.delta = e.position - d.position;
    d.position = e.position;
    if (!p.pressed) return;
    GameObject* current = Raycast(e.position);
    d.pointerCurrentRaycast = current;
    GameObject* press = d.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(current);
    // Read again, since the up handler may have cleared the press or destroyed the object.
    press = d.pointerPress.Get();
    // Compares handlers, not hit objects: pressing a button's icon and releasing on its label is
    // still a click, while sliding off the button is not.
    if (press && d.eligibleForClick && press == clickHandler) {
        Execute<IPointerClickHandler>(press, d, &IPointerClickHandler::OnPointerClick);
    }
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging) {
        Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    }
    // Cleared only after the handlers have run, so they can still read these fields. lastPress and
    // clickTime stay for counting the next press.
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    p.pressed = false;
}

void EventSystem::CancelAll() {
    // Ends presses and drags without clicks, so nothing stays held down.
    for (Pointer& p : m_pointers) {
        if (!p.pressed) continue;
        // This is what suppresses the click, as Release would otherwise find the same object under
        // the unchanged position.
        p.data.eligibleForClick = false;
        PointerEvent up;
        up.kind = PointerEvent::Kind::Up;
        up.position = p.data.position;
        up.pointerId = p.id;
        Release(p, up);
    }
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        if (p.id == pointerId && p.pressed) return &p.data;
    }
    return nullptr;
}

// Answers from the last stored hit test, which is made on press, on release and on moves while
// pressed.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const Pointer& p : m_pointers) {
        if (p.id == pointerId) return p.data.pointerCurrentRaycast.Get() != nullptr;
    }
    return false;
}

// ---- hit test -------------------------------------------------------------------

bool EventSystem::RaycastNode(GameObject* go, Vec2 point, std::vector<GameObject*>* all, GameObject*& top) const {
    // An inactive object hides its whole subtree.
    if (!go->activeInHierarchy() || go->IsDestroyed()) return false;
    const auto& components = go->Components();
    const Graphic* graphic = nullptr;
    const Mask* mask = nullptr;
    for (const auto& c : components) {
        if (c->IsDestroyed()) continue;
        Component* raw = c.get();
        // Returning here skips the children too, which is how a disabled raycaster shuts off a
        // whole panel.
        if (auto* rc = dynamic_cast<GraphicRaycaster*>(raw); rc && !rc->enabled()) return false;
        if (!graphic) graphic = dynamic_cast<const Graphic*>(raw);
        if (!mask) mask = dynamic_cast<const Mask*>(raw);
    }
    // Outside an enabled mask only the children are skipped; the object's own graphic is still
    // tested below.
    const bool masked = mask && mask->isActiveAndEnabled() && !mask->Contains(point);
    if (!masked) {
        // Later siblings are drawn on top, so they are hit first.
        const auto& children = go->Children();
        for (std::size_t i = children.size(); i-- > 0;) {
            // A single-hit search stops at the first match, while collecting all hits goes on
            // through the remaining siblings.
            if (RaycastNode(children[i].get(), point, all, top) && !all) return true;
        }
    }
    // Tested after the children because they are drawn over their parent.
    if (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget() && graphic->Raycast(point)) {
        if (!top) top = go;
        if (all) all->push_back(go);
        return true;
    }
    return false;
}

GameObject* EventSystem::Raycast(Vec2 canvasPoint) const {
    const auto& list = m_system.canvases();
    GameObject* top = nullptr;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (RaycastNode(list[i]->gameObject(), canvasPoint, nullptr, top)) return top;
    }
    return nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 canvasPoint) const {
    const auto& list = m_system.canvases();
    std::vector<GameObject*> hits;
    // Needed only as an argument; the result is the hit list.
    GameObject* top = nullptr;
    for (std::size_t i = list.size(); i-- > 0;) RaycastNode(list[i]->gameObject(), canvasPoint, &hits, top);
    return hits;
}

}  // namespace orin::ui
