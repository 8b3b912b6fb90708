/*
 * Gives UI graphics their defaults: the whole rect takes hits and nothing is drawn.
 */
#include "engine/ui/graphic.h"

#include "engine/resources/field_map.h"
#include "engine/ui/draw_list.h"

namespace orin::ui {

bool Graphic::Raycast(Vec2 canvasPoint) const { return rectTransform()->ContainsWorldPoint(canvasPoint); }

void Graphic::Draw(DrawList& /*list*/) const {}

// The tint is not listed, being run-time state.
void Graphic::Fields(FieldMap& f) {
    f("color", m_color);
    f("raycastTarget", m_raycastTarget);
}

}  // namespace orin::ui
