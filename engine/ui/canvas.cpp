/*
 * Turns an object tree into draw-list entries and keeps a canvas registered with the UISystem
 * while it is enabled. DrawNode handles a parent's graphic before its children, so children are
 * drawn over it, and brackets the subtree with the alpha and clip it needs. Drive applies the
 * reference resolution to a top-level rect and is run again when that size is set or loaded.
 */
#include "engine/ui/canvas.h"

#include "engine/core/game_object.h"
#include "engine/resources/field_map.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_system.h"

namespace orin::ui {
namespace {

void DrawNode(const GameObject& go, DrawList& list) {
    if (!go.activeInHierarchy()) return;
    const Graphic* graphic = go.GetComponent<Graphic>();
    const Mask* mask = go.GetComponent<Mask>();
    const bool masking = mask && mask->isActiveAndEnabled();
    const CanvasGroup* group = go.GetComponent<CanvasGroup>();
    const bool fading = group && group->isActiveAndEnabled() && group->alpha() < 1.0f;
    // Nothing has been pushed yet, so leaving here keeps pushes and pops paired; the whole subtree
    // is skipped.
    if (fading && group->alpha() <= 0.0f) return;
    if (fading) list.PushAlpha(group->alpha());
    if (graphic && graphic->isActiveAndEnabled() && (!masking || mask->showMaskGraphic())) graphic->Draw(list);
    // Pushed after the graphic, so this mask clips its children but not its own image.
    if (masking) list.PushClip(mask->rectTransform()->worldBounds());
    for (const auto& child : go.Children()) DrawNode(*child, list);
    if (masking) list.PopClip();
    if (fading) list.PopAlpha();
}

}  // namespace

void Canvas::SetReferenceResolution(Vec2 size) {
    m_referenceResolution = size;
    Drive();
}

bool Canvas::isRootCanvas() const {
    // The search starts at the parent, or this canvas would find itself.
    const GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return !p || p->GetComponentInParent<Canvas>() == nullptr;
}

void Canvas::Drive() {
    if (!gameObject()) return;
    // Only a canvas at the top is the design canvas; below another canvas it
    // is laid out like any panel.
    if (!gameObject()->parent()) rectTransform()->SetDrivenAsRoot(m_referenceResolution);
}

void Canvas::BuildDrawList(DrawList& list) const { DrawNode(*gameObject(), list); }

void Canvas::Awake() { Drive(); }

void Canvas::OnEnable() {
    Drive();
    UISystem::Of(world()).AddCanvas(this);
}

void Canvas::OnDisable() {
    // Find may give null, so disabling also works when there is no UISystem.
    if (UISystem* ui = UISystem::Find(world())) ui->RemoveCanvas(this);
}

void Canvas::Fields(FieldMap& f) {
    f("referenceResolution", m_referenceResolution);
    f("sortingOrder", m_sortingOrder);
}

void Canvas::OnFieldsApplied() { Drive(); }

}  // namespace orin::ui
