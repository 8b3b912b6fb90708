#pragma once
// A one-line text field: a tap gives it the keyboard (the world's input then
// routes typed text and the editing keys to it, see Input::TextEntryActive),
// typed text is added at the end, Backspace takes off the last character and
// Enter ends the editing. The placeholder shows while the field is empty and
// not being edited; a caret blinks at the end while it is. characterLimit
// bounds the length in characters (0: none); with visibleAsciiOnly only the
// printable ASCII characters without the blank are taken (an identifier).
// onValueChanged runs on every change made by typing, onEndEdit when the
// editing ends (Enter, a deactivation, or the field going inactive).

#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace orin::ui {

class InputField : public Selectable, public IPointerClickHandler {
public:
    static constexpr double CARET_BLINK_SECONDS = 0.5;

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    Ref<Text> textComponent;
    Ref<Text> placeholder;
    int characterLimit = 0;
    bool visibleAsciiOnly = false;

    const std::string& text() const { return m_text; }
    // Sets the text (cut to what the field takes), without onValueChanged.
    void SetTextWithoutNotify(std::string_view value);

    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& eventData) override;

    void Fields(FieldMap& f);
    void OnFieldsApplied();
    std::string_view TypeName() const override { return "InputField"; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    // Appends what the field takes of `typed`; true when anything was added.
    bool Append(std::string_view typed);
    bool Backspace();
    void Refresh();

    std::string m_text;
    bool m_focused = false;
    double m_caretClock = 0.0;
    bool m_caretShown = false;
};

}  // namespace orin::ui
