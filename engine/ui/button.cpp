/*
 * Passes a pointer click on to the onClick listeners through Press, which drops it while the
 * button is not interactable.
 */
#include "engine/ui/button.h"

#include "engine/resources/field_map.h"

namespace orin::ui {

void Button::OnPointerClick(PointerEventData& /*eventData*/) { Press(); }

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::Fields(FieldMap& f) {
    Selectable::Fields(f);
    f("onClick", onClick);
}

}  // namespace orin::ui
