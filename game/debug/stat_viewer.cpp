/*
 * Binds a row's two widgets to the field names its template uses.
 */
#include "game/debug/stat_viewer.h"

#include "engine/resources/field_map.h"

namespace vela::Tools::GameHelper {

void StatViewer::Fields(orin::FieldMap& f) {
    f("text", text);
    f("inputField", inputField);
}

}  // namespace vela::Tools::GameHelper
