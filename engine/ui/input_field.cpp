/*
 * Edits a line of text from the input's text events and mirrors it into a Text component. All text
 * enters through Append(), which filters it and applies the limit, and Refresh() derives what is
 * shown from m_text, the focus and the caret state, so it has to run after each change to these.
 * Focus and the input's text entry mode are switched together by ActivateInputField() and
 * DeactivateInputField(); Update() does nothing without focus.
 */
#include "engine/ui/input_field.h"

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"

namespace orin::ui {

namespace {

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // The leads 0xC0 and 0xC1 could only encode ASCII in two bytes, and leads above 0xF4 lie
    // beyond the last Unicode code point, so both are refused.
    if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::size_t CountCharacters(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes have the form 10xxxxxx; counting the others gives code points, so "é"
        // (0xC3 0xA9) counts as one.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

void InputField::SetTextWithoutNotify(std::string_view value) {
    m_text.clear();
    Append(value);
    Refresh();
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    m_focused = true;
    m_caretClock = 0.0;
    m_caretShown = true;
    World::Get().input().SetTextEntryActive(true);
    Refresh();
}

void InputField::DeactivateInputField() {
    // Without this check, disabling an idle field would switch text entry off for another field
    // and run onEndEdit. Focus is cleared before the event, so a listener that calls back in here
    // returns at once.
    if (!m_focused) return;
    m_focused = false;
    World::Get().input().SetTextEntryActive(false);
    Refresh();
    onEndEdit.Invoke(m_text);
}

void InputField::OnPointerClick(PointerEventData& /*eventData*/) { ActivateInputField(); }

bool InputField::Append(std::string_view typed) {
    bool added = false;
    std::size_t count = CountCharacters(m_text);
    std::size_t i = 0;
    while (i < typed.size()) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        std::size_t len = SequenceLength(lead);
        // A broken sequence is dropped byte by byte: the field holds UTF-8.
        bool valid = len > 0 && i + len <= typed.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            valid = (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            ++i;
            continue;
        }
        const bool control = len == 1 && (lead < 0x20 || lead == 0x7F);
        const bool refused = control || (visibleAsciiOnly && (len != 1 || lead == 0x20));
        if (!refused) {
            // Characters are taken whole or not at all, and the first one over the limit ends the
            // loop, dropping the rest. A limit of zero or less means none.
            if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
            m_text.append(typed.substr(i, len));
            ++count;
            added = true;
        }
        i += len;
    }
    return added;
}

bool InputField::Backspace() {
    if (m_text.empty()) return false;
    // Steps back over continuation bytes to the lead byte, so a character of several bytes goes in
    // one piece.
    std::size_t end = m_text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80) --end;
    m_text.erase(end);
    return true;
}

void InputField::Update() {
    if (!m_focused) return;
    Input& input = World::Get().input();
    bool changed = false;
    bool ended = false;
    for (const TextEvent& e : input.TextEvents()) {
        // Events that follow Enter in the same frame are not applied to this field.
        if (ended) break;
        switch (e.kind) {
            // Append() stands on the left of the || so that it runs even when changed is already
            // true.
            case TextEvent::Kind::Text: changed = Append(e.text) || changed; break;
            case TextEvent::Kind::Backspace: changed = Backspace() || changed; break;
            case TextEvent::Kind::Enter: ended = true; break;
        }
    }
    m_caretClock += World::Get().time().unscaledDeltaTime;
    if (m_caretClock >= CARET_BLINK_SECONDS) {
        m_caretClock = 0.0;
        m_caretShown = !m_caretShown;
        Refresh();
    }
    // Several edits in one frame lead to a single onValueChanged, and it runs before the onEndEdit
    // of an Enter in that frame. Typing also restarts the blink with the caret shown.
    if (changed) {
        m_caretShown = true;
        m_caretClock = 0.0;
        Refresh();
        onValueChanged.Invoke(m_text);
    }
    if (ended) DeactivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Refresh() {
    if (Text* shown = textComponent.Get()) {
        // The caret is a thin bar after the text; it keeps its place when off.
        shown->SetText(m_focused && m_caretShown ? m_text + "|" : m_text);
    }
    if (Text* hint = placeholder.Get()) hint->gameObject()->SetActive(m_text.empty() && !m_focused);
}

void InputField::Fields(FieldMap& f) {
    Selectable::Fields(f);
    f("textComponent", textComponent);
    f("placeholder", placeholder);
    f("characterLimit", characterLimit);
    f("visibleAsciiOnly", visibleAsciiOnly);
    f("onValueChanged", onValueChanged);
    f("onEndEdit", onEndEdit);
}

void InputField::OnFieldsApplied() { Refresh(); }

}  // namespace orin::ui
