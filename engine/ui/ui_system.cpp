/*
 * Drives one world's UI from its frame phases: input goes to the event system, layout to
 * RunLayout(). The hooks capture this, so the destructor removes them. Canvases and controllers
 * are held as plain pointers, so they must be removed before they are destroyed.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/layout_controller.h"

namespace orin::ui {

UISystem::UISystem(World& world) : m_world(world), m_events(std::make_unique<EventSystem>(*this)) {
    m_inputHook = world.AddPhaseHook(FramePhase::Input, [this] { m_events->Process(); });
    m_layoutHook = world.AddPhaseHook(FramePhase::Layout, [this] { RunLayout(); });
}

UISystem::~UISystem() {
    m_world.RemovePhaseHook(m_inputHook);
    m_world.RemovePhaseHook(m_layoutHook);
}

UISystem& UISystem::Get() { return Of(World::Get()); }

UISystem& UISystem::Of(World& world) {
    if (UISystem* found = world.services().Find<UISystem>()) return *found;
    return world.services().Emplace<UISystem>(world);
}

UISystem* UISystem::Find(World& world) { return world.services().Find<UISystem>(); }

void UISystem::AddCanvas(Canvas* canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), canvas) == m_canvases.end()) m_canvases.push_back(canvas);
}

void UISystem::RemoveCanvas(Canvas* canvas) { std::erase(m_canvases, canvas); }

// Refills m_sorted on each call, so the next call overwrites the returned list. Equal orders keep
// their added order: 1, 0, 1 comes out as second, first, third.
const std::vector<Canvas*>& UISystem::canvases() {
    m_sorted.clear();
    for (Canvas* c : m_canvases) {
        if (c->isRootCanvas()) m_sorted.push_back(c);
    }
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return m_sorted;
}

void UISystem::AddLayoutController(ILayoutController* controller) {
    if (std::find(m_controllers.begin(), m_controllers.end(), controller) == m_controllers.end()) {
        m_controllers.push_back(controller);
    }
}

// During a pass the slot is only nulled, since erasing would shift the rest and make RunLayout()
// skip one.
void UISystem::RemoveLayoutController(ILayoutController* controller) {
    for (auto& c : m_controllers) {
        if (c == controller) c = nullptr;
    }
    if (!m_runningLayout) std::erase(m_controllers, nullptr);
}

void UISystem::RunLayout() {
    m_runningLayout = true;
    // Indexed, with the size read each round, because SetLayout() may add controllers; those run
    // in this same pass.
    for (std::size_t i = 0; i < m_controllers.size(); ++i) {
        if (ILayoutController* c = m_controllers[i]) c->SetLayout();
    }
    m_runningLayout = false;
    std::erase(m_controllers, nullptr);
}

void UISystem::BuildDrawList(DrawList& list) {
    for (Canvas* c : canvases()) c->BuildDrawList(list);
}

}  // namespace orin::ui
