#pragma once
// The base of the game screen's five tabs. The game screen initialises each
// tab once per chat start and tells the tabs when they come to the front and
// when they leave it; the base shows and hides the tab's object, and a tab
// that must keep drawing while it slides away (the chat) overrides both.

#include <string_view>

#include "engine/ui/ui_element.h"

namespace vela {

class TabUIComponent : public orin::ui::UIElement {
public:
    virtual void Initialize() {}
    virtual void OnComponentAppears();
    virtual void OnComponentDisappears();

    // The tab's layout rectangle.
    orin::ui::RectTransform* RectTransform() const { return rectTransform(); }

    std::string_view TypeName() const override { return "TabUIComponent"; }
};

}  // namespace vela
