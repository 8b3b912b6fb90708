#pragma once
// The settings sheet's row of the self-voicing option: a label, a line on
// what it does (and the repeat key, on a front end that has one), the state
// and a switch. The sheet owns
// one; Build makes the row from its own template and puts it right below the
// card given, moving the cards under it down, so the sheet's template need
// not know it. Show reads the stored state; the switch stores the new one
// in the options store and, turned on, reads the row out as its first words.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace vela {

class SelfVoicingRow {
public:
    static constexpr std::string_view TEMPLATE_PATH = "Prefabs/GameUI/SettingSelfVoicingRow";
    static constexpr int TXT_LABEL = 9300;
    // The hint names the repeat key where the front end has one.
    static constexpr int TXT_HINT = 9301;
    static constexpr int TXT_HINT_NO_KEY = 9340;
    static constexpr int TXT_ON = 9305;
    static constexpr int TXT_OFF = 9306;
    // Canvas units between the cards of the sheet.
    static constexpr float CARD_GAP = 28.0f;

    // Makes the row (once) below `above`, within `above`'s parent; again
    // later, it sets the texts of the current language and measures anew.
    void Build(orin::GameObject& above);
    // The stored state on the switch and the value text.
    void Show();
    // Turns the option over (the switch's click).
    void Toggle();

    orin::GameObject* row() const { return m_row.Get(); }

private:
    void Layout();

    orin::Ref<orin::GameObject> m_row;
    orin::Ref<orin::GameObject> m_above;
    float m_shift = 0.0f;  // how far the cards below were moved down
};

}  // namespace vela
