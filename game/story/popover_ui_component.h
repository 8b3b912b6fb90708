#pragma once
// The base of the chat tab's four overlays, which show a node over the chat
// log instead of (or before) a row in it. The story player owns them,
// initialises them with itself and switches them (at most one shown at a
// time); an overlay that is shown lays the chat log out again when it closes,
// scrolled to the bottom or not as it was told when it opened.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"

namespace vela {

class ChatUIComponent;

class PopoverUIComponent : public orin::ui::UIElement {
public:
    // Scroll the chat log to the bottom when the overlay closes.
    bool SnapToBottomOnInactive = false;

    // Remembers the story player; the base also draws the overlay last among
    // its siblings.
    virtual void Initialize(ChatUIComponent* sender);
    // The base versions do nothing.
    virtual void Activate(int nodeId);
    virtual void Activate(int nodeId, bool snapToBottomOnInactive);
    virtual void Inactivate() = 0;

    bool IsShown() const;
    // The overlay's layout rectangle.
    orin::ui::RectTransform* RectTransform() const { return rectTransform(); }
    // The story player, when it is still there.
    ChatUIComponent* chatUIComponent() const;

    std::string_view TypeName() const override { return "PopoverUIComponent"; }

protected:
    void Show();
    void Hide();
    // Lays the chat log out again (the story player's ResizeScrollRect).
    void ResizeChatLog(bool snapToBottom) const;

    orin::Ref<orin::Component> _chatUIComponent;
};

}  // namespace vela
