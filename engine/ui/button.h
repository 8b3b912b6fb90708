#pragma once
// A pressable control: a click (down and up on it, no drag) while it is
// interactable runs its onClick listeners in the order they were added. The
// game's own button derives from it and adds press feedback and sound.

#include <string_view>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace orin::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // Clicks as the player would: only when interactable.
    void Press();

    void Fields(FieldMap& f);
    std::string_view TypeName() const override { return "Button"; }
};

}  // namespace orin::ui
