/*
 * Finds the UI root of the current world and gives access to its two screens. The screens are
 * built under the root when its fields are applied; Init then finds them there and fills the map
 * that the getters read. Before Init, or for a screen that was not found, the getters return
 * nullptr.
 */
#include "game/boot/root_ui_component.h"

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "game/boot/app_main.h"
#include "game/boot/loading_ui_component.h"
#include "game/story/game_ui_component.h"

namespace vela {

namespace {

// Kept in the world's services, so that each world holds its own root.
struct RootUISlot {
    orin::Ref<RootUIComponent> instance;
    bool searched = false;
};

}  // namespace

RootUIComponent* RootUIComponent::Get() {
    RootUISlot& slot = orin::World::Get().services().Get<RootUISlot>();
    if (RootUIComponent* held = slot.instance.Get(); held && !held->IsDestroyed()) return held;
    RootUIComponent* found = nullptr;
    if (orin::GameObject* canvas = orin::World::Get().FindWithTag(AppMain::TagMainCanvas, true)) {
        found = canvas->GetComponent<RootUIComponent>();
    }
    if (!found) found = orin::World::Get().FindObjectOfType<RootUIComponent>(true);
    if (!found) {
        orin::ReportError("Cannot find RootUIComponent from the scene.");
        return nullptr;
    }
    // Reached only on success: a failed search stores nothing, so the next call searches and
    // reports again. A held root that has been destroyed also leads to a new search.
    slot.instance = found;
    return found;
}

void RootUIComponent::Fields(orin::FieldMap& f) { f("subCanvasPrefabs", subCanvasPrefabs); }

void RootUIComponent::OnFieldsApplied() {
    for (const orin::TemplateRef& screen : subCanvasPrefabs) {
        if (screen) screen->Instantiate(gameObject());
    }
}

void RootUIComponent::Init() {
    // Emptied first, so that a repeated Init does not keep a screen that is no longer below the
    // root.
    subCanvases.clear();
    if (auto* title = gameObject()->GetComponentInChildren<LoadingUIComponent>(true)) {
        subCanvases[eSubCanvas::LoadingUI] = title;
    }
    if (auto* game = gameObject()->GetComponentInChildren<GameUIComponent>(true)) {
        subCanvases[eSubCanvas::GameUI] = game;
    }
    if (SubCanvasComponent* title = Find(eSubCanvas::LoadingUI)) title->Initialize();
}

SubCanvasComponent* RootUIComponent::Find(eSubCanvas kind) const {
    auto it = subCanvases.find(kind);
    return it == subCanvases.end() ? nullptr : it->second.Get();
}

GameUIComponent* RootUIComponent::GetGameUIComponent() const {
    return dynamic_cast<GameUIComponent*>(Find(eSubCanvas::GameUI));
}

LoadingUIComponent* RootUIComponent::GetLoadingUIComponent() const {
    return dynamic_cast<LoadingUIComponent*>(Find(eSubCanvas::LoadingUI));
}

}  // namespace vela
