#pragma once
// Turns the frame's pointer input into UI events. Owned by the world's
// UISystem and run in the frame's input phase: each pointer event is
// hit-tested against the raycast-target graphics from the topmost down
// (later siblings and higher canvases on top; a disabled GraphicRaycaster
// hides everything below it; a Mask hides what lies outside it), and down,
// up, click, begin-drag, drag and end-drag go to the nearest object, from the
// hit one up, that handles them. A click needs down and up on the same
// handler and no drag beyond the threshold.

#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/report.h"
#include "engine/ui/event_handlers.h"

namespace orin::ui {

class UISystem;

class EventSystem {
public:
    explicit EventSystem(UISystem& system);

    static EventSystem& Get();  // of the current world

    // Off: pointer input is ignored (a full-screen fade, a scripted pause).
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    float dragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(float units) { m_dragThreshold = units; }
    // Two presses of one object closer than this count as a double tap.
    static constexpr double kMultiClickTime = 0.3;

    // Handles this frame's pointer events (the input phase calls it).
    void Process();
    void ProcessPointerEvent(const PointerEvent& e);

    // The topmost raycast-target object at a canvas point, or nullptr.
    GameObject* Raycast(Vec2 canvasPoint) const;
    // Every hit, topmost first.
    std::vector<GameObject*> RaycastAll(Vec2 canvasPoint) const;
    // The data of a pointer that is down (nullptr when it is up).
    const PointerEventData* GetPointerData(int pointerId) const;
    bool IsPointerOverGameObject(int pointerId = 0) const;

    // The object from `start` up that has an active handler of H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* start) {
        for (GameObject* go = start; go; go = go->parent()) {
            if (HasHandler<H>(go)) return go;
        }
        return nullptr;
    }

    // Calls every active handler of H on one object; true when there was one.
    template <class H>
    static bool Execute(GameObject* target, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
        if (!target || target->IsDestroyed()) return false;
        bool handled = false;
        Ref<GameObject> guard(target);
        for (std::size_t i = 0; guard.Get() && i < target->Components().size(); ++i) {
            Component* c = target->Components()[i].get();
            if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
            if (H* h = dynamic_cast<H*>(c)) {
                handled = true;
                Call([&] { (h->*fn)(data); }, c);
            }
        }
        return handled;
    }

    // Delivers to the nearest object from `start` up that handles H; returns it.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* start, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
        GameObject* target = GetEventHandler<H>(start);
        if (target) Execute<H>(target, data, fn);
        return target;
    }

private:
    struct Pointer {
        int id = 0;
        bool pressed = false;
        PointerEventData data;
    };

    template <class H>
    static bool HasHandler(GameObject* go) {
        if (!go->activeInHierarchy() || go->IsDestroyed()) return false;
        for (const auto& c : go->Components()) {
            if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
        }
        return false;
    }

    // A handler's exception is reported and ends only that call.
    template <class Fn>
    static void Call(Fn&& fn, const Component* c) {
        try {
            fn();
        } catch (const AssertionError&) {
            throw;  // tests check programmer errors
        } catch (...) {
            ReportHandlerFailure(c);
        }
    }
    static void ReportHandlerFailure(const Component* c);

    Pointer& PointerFor(int id);
    void Press(Pointer& p, const PointerEvent& e);
    void Move(Pointer& p, const PointerEvent& e);
    void Release(Pointer& p, const PointerEvent& e);
    void CancelAll();
    bool RaycastNode(GameObject* go, Vec2 point, std::vector<GameObject*>* all, GameObject*& top) const;

    UISystem& m_system;
    std::vector<Pointer> m_pointers;
    float m_dragThreshold = 10.0f;
    bool m_enabled = true;
};

}  // namespace orin::ui
