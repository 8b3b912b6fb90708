#pragma once
// The UI of one world: its root canvases, its layout controllers and its
// event system. Made on first use (the first Canvas makes it); hooks the
// frame's input phase (pointer events) and layout phase (controllers).

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace orin::ui {

class Canvas;
class DrawList;
class ILayoutController;

class UISystem {
public:
    explicit UISystem(World& world);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    static UISystem& Get();  // of the current world
    static UISystem& Of(World& world);
    static UISystem* Find(World& world);

    World& world() const { return m_world; }
    EventSystem& eventSystem() { return *m_events; }

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // The enabled root canvases, lowest first (sorting order, then enable order).
    const std::vector<Canvas*>& canvases();

    void AddLayoutController(ILayoutController* controller);
    void RemoveLayoutController(ILayoutController* controller);
    // Runs every controller now (the layout phase does this each frame).
    void RunLayout();

    // Every root canvas's quads, bottom canvas first.
    void BuildDrawList(DrawList& list);

private:
    World& m_world;
    std::unique_ptr<EventSystem> m_events;
    std::vector<Canvas*> m_canvases;
    std::vector<Canvas*> m_sorted;
    std::vector<ILayoutController*> m_controllers;  // null = removed during a pass
    bool m_runningLayout = false;
    World::HookId m_inputHook = 0;
    World::HookId m_layoutHook = 0;
};

}  // namespace orin::ui
