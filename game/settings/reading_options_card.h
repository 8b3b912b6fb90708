#pragma once
// The reading card of the settings sheet: the story text size (a list of
// four sizes), high contrast and reduced motion (two switches). A block of
// the sheet's template; the sheet hands it its labels and stored values
// when it opens. Each change is stored in the options store and applied at
// once, so the chat behind the sheet restyles while the player watches.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/ui/accessibility.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
class MethodMap;
}  // namespace orin

namespace vela {

class ReadingOptionsCard : public orin::ui::UIElement {
public:
    // String codes of the card's texts.
    static constexpr int TXT_TEXT_SIZE = 9280;
    static constexpr int TXT_TEXT_SIZE_SMALL = 9281;  // then normal, large, larger
    static constexpr int TXT_HIGH_CONTRAST = 9285;
    static constexpr int TXT_REDUCED_MOTION = 9286;
    static constexpr int TXT_TITLE = 9287;
    static constexpr std::string_view SWITCH_ON = "Atlas/UI:ui_toggle_on";
    static constexpr std::string_view SWITCH_OFF = "Atlas/UI:ui_toggle_off";

    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> textSizeText;
    orin::Ref<orin::ui::Dropdown> textSizeDropdown;
    orin::Ref<orin::ui::Text> highContrastText;
    orin::Ref<UIExtension::Button> highContrastSwitch;
    orin::Ref<orin::ui::Text> reducedMotionText;
    orin::Ref<UIExtension::Button> reducedMotionSwitch;

    // Wires the controls; the sheet calls it once it is built.
    void Initialize();
    // The labels and the size names in the current language.
    void SetLabels();
    // The controls show the stored options.
    void ShowStoredValues();
    // Closes the size list if it is open; answers whether it was.
    bool CloseList();

    void OnTextSizeChanged(int index);
    void ToggleHighContrast();
    void ToggleReducedMotion();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ReadingOptionsCard"; }

protected:
    void Methods(orin::MethodMap& m) override;

private:
    static void ShowSwitch(const orin::Ref<UIExtension::Button>& button, bool on);
};

}  // namespace vela
