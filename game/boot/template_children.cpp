/*
 * Instantiates the listed templates once the fields are applied, because the list is empty before
 * then; null entries are skipped.
 */
#include "game/boot/template_children.h"

#include "engine/resources/field_map.h"

namespace vela {

void TemplateChildren::Fields(orin::FieldMap& f) { f("templates", templates); }

void TemplateChildren::OnFieldsApplied() {
    for (const orin::TemplateRef& tpl : templates) {
        if (tpl) tpl->Instantiate(gameObject());
    }
}

}  // namespace vela
