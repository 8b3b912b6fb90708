#pragma once
// The fast-forward control beside the story's play and pause buttons: a
// press switches the fast-forward (StorySkip) on the chat, its filled look
// shows that it is on, and it takes no press while a choice waits or the
// game screen takes no input. Lives on the control's object in the game
// screen's template, under the play and pause holder (shown with the chat).

#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_element.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
class GameObject;
class MethodMap;
}  // namespace orin

namespace vela {

class StorySkipButton : public orin::ui::UIElement {
public:
    orin::Ref<UIExtension::Button> m_button;
    // Shown while the fast-forward is on.
    orin::Ref<orin::GameObject> m_onLook;
    // The icon while it is off: dimmed while the control takes no press,
    // as the play and pause buttons dim.
    std::vector<orin::Ref<orin::ui::Image>> m_icons;
    static constexpr float DISABLED_ICON_ALPHA = 0.35f;

    void OnClick();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "StorySkipButton"; }

protected:
    void LateUpdate() override;
    void Methods(orin::MethodMap& m) override;
};

}  // namespace vela
