/*
 * Gives the chat overlays their common base: showing and hiding through the object's active flag,
 * and a way back to the chat. Initialize stores the chat that ResizeChatLog later asks for a new
 * layout.
 */
#include "game/story/popover_ui_component.h"

#include "engine/core/game_object.h"
#include "game/story/chat_ui_component.h"

namespace vela {

void PopoverUIComponent::Initialize(ChatUIComponent* sender) {
    _chatUIComponent = sender;
    gameObject()->SetAsLastSibling();
}

void PopoverUIComponent::Activate(int /*nodeId*/) {}

void PopoverUIComponent::Activate(int /*nodeId*/, bool /*snapToBottomOnInactive*/) {}

bool PopoverUIComponent::IsShown() const { return gameObject()->activeSelf(); }

ChatUIComponent* PopoverUIComponent::chatUIComponent() const {
    // Null when no chat is set, in which case ResizeChatLog does nothing.
    return dynamic_cast<ChatUIComponent*>(_chatUIComponent.Get());
}

void PopoverUIComponent::Show() { gameObject()->SetActive(true); }

void PopoverUIComponent::Hide() { gameObject()->SetActive(false); }

void PopoverUIComponent::ResizeChatLog(bool snapToBottom) const {
    if (ChatUIComponent* chat = chatUIComponent()) chat->ResizeScrollRect(snapToBottom);
}

}  // namespace vela
