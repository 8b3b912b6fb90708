/*
 * Stores the group's fade factor, clamps what SetAlpha receives and maps it as a field.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/resources/field_map.h"

namespace orin::ui {

void CanvasGroup::SetAlpha(float alpha) { m_alpha = std::clamp(alpha, 0.0f, 1.0f); }

void CanvasGroup::Fields(FieldMap& f) { f("alpha", m_alpha); }

}  // namespace orin::ui
