#pragma once
// The game's message boxes: spawns a box of one of three kinds (no, one or
// two buttons) from its pool under the popup root and remembers the box it
// made last, the one Close acts on (the back key). One per scene, found
// through Get(); made on an object of its own when the scene has none. Main
// thread only.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/resources/template.h"
#include "game/localisation/i_change_font.h"
#include "game/ui/popup_message.h"

namespace orin {
class FieldMap;
}
namespace orin::text {
class Font;
}

namespace vela {

class PopupMessageUtility : public orin::Component, public IChangeFont {
public:
    enum class MessageType : int {
        NoButton = 0,
        OneButton = 1,
        TwoButton = 2,
    };

    // The templates used when the scene sets none.
    static constexpr std::string_view NO_BUTTON_MESSAGE_PATH = "Prefabs/Popup/PopupMessage_NoButton";
    static constexpr std::string_view ONE_BUTTON_MESSAGE_PATH = "Prefabs/Popup/PopupMessage_OneButton";
    static constexpr std::string_view TWO_BUTTON_MESSAGE_PATH = "Prefabs/Popup/PopupMessage_TwoButton";
    static constexpr std::string_view TagPopUpRoot = "PopUpRoot";

    // Scene settings: one template per MessageType.
    orin::TemplateRef noButtonMessage;
    orin::TemplateRef oneButtonMessage;
    orin::TemplateRef twoButtonMessage;

    static PopupMessageUtility& Get();

    // A box of that kind under the popup root at local position zero and
    // scale one, recorded as the current box. A type outside the three gives
    // nullptr, which is recorded as well.
    PopupMessage* CreateMessage(MessageType type);
    // Disposes the current box if it is still shown; false otherwise (it was
    // disposed by its own button, or there is none), so the back key moves on.
    // A shown box that is not closable by the back key stays, and the key
    // stops there (true).
    bool Close();
    PopupMessage* currentPopup() const;

    // Every box made from now on carries the current font.
    void ChangeFont(FontManager& fontManager) override;

    // The object tagged "PopUpRoot", looked up again while there is none.
    orin::GameObject* popupRoot();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "PopupMessageUtility"; }

protected:
    void Awake() override;

private:
    struct Instance;
    const orin::TemplateRef& TemplateOf(MessageType type) const;

    orin::Ref<PopupMessage> m_currentPopup;
    orin::Ref<orin::GameObject> m_popupRoot;
    const orin::text::Font* m_font = nullptr;
};

}  // namespace vela
