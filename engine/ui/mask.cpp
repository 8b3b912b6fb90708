/*
 * Exposes the mask's single setting to the field map by name.
 */
#include "engine/ui/mask.h"

#include "engine/resources/field_map.h"

namespace orin::ui {

void Mask::Fields(FieldMap& f) { f("showMaskGraphic", m_showMaskGraphic); }

}  // namespace orin::ui
