#pragma once
// The settings sheet's "skip unread lines too" row: a card with a switch for
// the option that lets the story's fast-forward run through lines not read
// before (off unless the player turns it on). Its card comes from its own
// template, put into the sheet's card list as the last option card (above
// the cloud section) when the sheet is initialised; the cards under it move
// down to make room. The row
// shows the stored option whenever the sheet opens.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
class GameObject;
class MethodMap;
}  // namespace orin

namespace vela {

class SkipUnreadRow : public orin::ui::UIElement {
public:
    static constexpr std::string_view TEMPLATE_PATH = "Prefabs/GameUI/SettingSkipUnreadRow";
    static constexpr std::string_view CARD_NAME = "SkipUnreadCard";
    // The sheet's card list, the card the row goes above and, without it,
    // the one it goes below.
    static constexpr std::string_view CARD_LIST = "Scroll/Viewport/Content";
    static constexpr std::string_view CARD_BELOW = "CloudSection";
    static constexpr std::string_view CARD_ABOVE = "LanguageCard";
    static constexpr float CARD_GAP = 28.0f;
    static constexpr int TXT_SKIP_UNREAD_LINES = 9321;
    static constexpr std::string_view SPRITE_ON = "Atlas/UI:ui_toggle_on";
    static constexpr std::string_view SPRITE_OFF = "Atlas/UI:ui_toggle_off";

    orin::Ref<orin::ui::Text> label;
    orin::Ref<UIExtension::Button> toggle;
    orin::Ref<orin::ui::Image> toggleImage;

    // Puts the row into the sheet `sheet` once (nothing when it is there or
    // the sheet has no card list); answers the row.
    static SkipUnreadRow* AttachTo(orin::GameObject& sheet);

    // Shows the label in the player's language and the stored option.
    void Refresh();
    // The switch: stores the other value and shows it.
    void OnToggle();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "SkipUnreadRow"; }

protected:
    void OnEnable() override;
    void Methods(orin::MethodMap& m) override;
};

}  // namespace vela
