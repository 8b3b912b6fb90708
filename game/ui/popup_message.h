#pragma once
// One message box: a panel with a main text and none, one or two buttons,
// its height following the text and the buttons (never below the template's
// default height). PopupMessageUtility spawns it from a pool; the caller sets
// it up and disposes it, as a rule as the first step of each button's action
// (a button press runs only its action). Dispose hands the box back to its
// pool and then runs the close callback once.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/localisation/i_change_font.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

class PopupMessage : public orin::Component, public IChangeFont {
public:
    using Action = std::function<void()>;

    // Layout settings of the template.
    float defaultMessageHeight = 420.0f;
    float contentPadding = 140.0f;
    float contentSpacing = 50.0f;
    float mainTextMaxWidth = 640.0f;
    float buttonTextMaxWidth = 200.0f;
    orin::Vec2 buttonPadding{60.0f, 40.0f};
    // The panel whose height grows with the content.
    orin::Ref<orin::ui::RectTransform> backgroundImageRect;
    orin::Ref<orin::ui::Text> mainText;
    // Each with its own label (UIExtension::Button::text).
    std::vector<orin::Ref<UIExtension::Button>> buttons;

    void SetupElement(std::string_view mainString, Action closeCallback = {});
    void SetupElement(std::string_view mainString, std::string_view buttonString, Action buttonOnClick,
                      Action closeCallback = {});
    void SetupElement(std::string_view mainString, std::string_view button1String, Action button1OnClick,
                      std::string_view button2String, Action button2OnClick, Action closeCallback = {});

    void Dispose();
    // Off: the back key leaves the box open (a waiting box whose work must
    // run to its end). Every box comes from the pool closable; Dispose makes
    // it so again.
    void SetClosableByBackKey(bool closable) { m_closableByBackKey = closable; }
    bool closableByBackKey() const { return m_closableByBackKey; }
    void ChangeFont(FontManager& fontManager) override;
    void Initialize() {}

    bool HasCloseCallback() const { return static_cast<bool>(m_closeCallback); }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "PopupMessage"; }

private:
    // Step 1 of every layout: the main text at its full width and the height
    // that width needs.
    float LayoutMainText(std::string_view mainString);
    // Sizes button `index` from its label and wires its click; the button's
    // height, or 0 when the template lacks it.
    float LayoutButton(std::size_t index, std::string_view label, Action onClick);
    UIExtension::Button* ButtonAt(std::size_t index) const;
    void SetBackgroundHeight(float height);

    Action m_closeCallback;
    bool m_closableByBackKey = true;
};

}  // namespace vela
