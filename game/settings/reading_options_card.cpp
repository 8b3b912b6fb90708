/*
 * Connects a settings card for text size, high contrast and reduced motion with OptionSetting,
 * which holds the values; the card keeps no copy. Initialize attaches the handlers, SetLabels
 * fills in the translated texts and ShowStoredValues brings the controls in line with the store.
 * From then on a list choice is written to the store, and a switch press flips the stored value
 * and redraws the switch from it.
 */
#include "game/settings/reading_options_card.h"

#include <string>
#include <vector>

#include "engine/core/method_map.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "game/localisation/string_table.h"
#include "game/media/sound_manager.h"
#include "game/progress/option_setting.h"

namespace vela {

namespace {

std::string Text(int code) { return std::string(StringTable::Get().Lang(code).content); }

void SetText(const orin::Ref<orin::ui::Text>& text, int code) {
    if (orin::ui::Text* t = text.Get()) t->SetText(Text(code));
}

// Counts the sizes from the last enumerator, so it holds while TextSize runs from 0 without gaps
// and Larger stays last.
constexpr int kSizes = static_cast<int>(TextSize::Larger) + 1;

}  // namespace

void ReadingOptionsCard::Fields(orin::FieldMap& f) {
    f("titleText", titleText);
    f("textSizeText", textSizeText);
    f("textSizeDropdown", textSizeDropdown);
    f("highContrastText", highContrastText);
    f("highContrastSwitch", highContrastSwitch);
    f("reducedMotionText", reducedMotionText);
    f("reducedMotionSwitch", reducedMotionSwitch);
}

void ReadingOptionsCard::Methods(orin::MethodMap& m) {
    m("OnTextSizeChanged", &ReadingOptionsCard::OnTextSizeChanged);
    m("ToggleHighContrast", &ReadingOptionsCard::ToggleHighContrast);
    m("ToggleReducedMotion", &ReadingOptionsCard::ToggleReducedMotion);
}

void ReadingOptionsCard::Initialize() {
    if (orin::ui::Dropdown* list = textSizeDropdown.Get()) {
        // Old listeners go first so that a repeated Initialize does not stack them; two toggle
        // listeners on one switch would cancel each other out.
        list->onValueChanged.RemoveAllListeners();
        list->onValueChanged.AddListener([this](int index) { OnTextSizeChanged(index); });
    }
    auto wire = [](const orin::Ref<UIExtension::Button>& ref, auto action) {
        if (UIExtension::Button* b = ref.Get()) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener(action);
        }
    };
    wire(highContrastSwitch, [this] { ToggleHighContrast(); });
    wire(reducedMotionSwitch, [this] { ToggleReducedMotion(); });
}

void ReadingOptionsCard::SetLabels() {
    SetText(titleText, TXT_TITLE);
    SetText(textSizeText, TXT_TEXT_SIZE);
    SetText(highContrastText, TXT_HIGH_CONTRAST);
    SetText(reducedMotionText, TXT_REDUCED_MOTION);
    if (orin::ui::Dropdown* list = textSizeDropdown.Get()) {
        std::vector<std::string> names;
        // List position, TextSize value and offset from the first text code are the same number,
        // so the size names need consecutive codes in enum order.
        for (int i = 0; i < kSizes; ++i) names.push_back(Text(TXT_TEXT_SIZE_SMALL + i));
        list->ClearOptions();
        list->AddOptions(names);
    }
}

void ReadingOptionsCard::ShowStoredValues() {
    OptionSetting& options = OptionSetting::Get();
    if (orin::ui::Dropdown* list = textSizeDropdown.Get()) {
        // Set without notifying, since a notification would run OnTextSizeChanged and write the
        // value just read back to the store.
        list->SetValueWithoutNotify(static_cast<int>(options.TextSizeSetting()));
    }
    ShowSwitch(highContrastSwitch, options.HighContrast());
    ShowSwitch(reducedMotionSwitch, options.ReducedMotion());
}

// The result tells the caller whether an open list was closed; false means there was nothing to
// close.
bool ReadingOptionsCard::CloseList() {
    orin::ui::Dropdown* list = textSizeDropdown.Get();
    if (!list || !list->IsExpanded()) return false;
    list->Hide();
    return true;
}

void ReadingOptionsCard::ShowSwitch(const orin::Ref<UIExtension::Button>& button, bool on) {
    UIExtension::Button* b = button.Get();
    // The cast gives null when the button's graphic is not an Image, and the switch is then left
    // undrawn.
    auto* image = b ? dynamic_cast<orin::ui::Image*>(b->targetGraphic()) : nullptr;
    if (!image) return;
    // A sprite that cannot be found leaves the present picture in place instead of blanking the
    // switch.
    if (orin::SpriteRef sprite = orin::Resources::Get().FindSprite(on ? SWITCH_ON : SWITCH_OFF)) image->SetSprite(sprite);
}

void ReadingOptionsCard::OnTextSizeChanged(int index) {
    OptionSetting::Get().TextSizeSetting(Accessibility::TextSizeFromInt(index));
}

void ReadingOptionsCard::ToggleHighContrast() {
    OptionSetting& options = OptionSetting::Get();
    options.HighContrast(!options.HighContrast());
    // Read again from the store instead of reusing the flipped value, so the switch shows what was
    // really kept.
    ShowSwitch(highContrastSwitch, options.HighContrast());
}

void ReadingOptionsCard::ToggleReducedMotion() {
    OptionSetting& options = OptionSetting::Get();
    options.ReducedMotion(!options.ReducedMotion());
    ShowSwitch(reducedMotionSwitch, options.ReducedMotion());
}

}  // namespace vela
