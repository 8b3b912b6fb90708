/*
 * Supplies the plain defaults of a chat row, which record the node and the story player, and the
 * shared report for an incomplete template.
 */
#include "game/story/chat_cell_view.h"

#include <string>

#include "engine/core/report.h"
#include "game/story/chat_ui_component.h"

namespace vela {

void ChatCellView::Initialize(ChatUIComponent* component) { Component = component; }

void ChatCellView::SetData(int nodeId, float& height) {
    id = nodeId;
    height = 0.0f;
}

void ChatCellView::SetEventCallBack(EventCallBack /*callback*/) {}

void ChatCellView::OnVisibilityChanged() {}

// Null when the player is gone, was never set or is another type, so callers must check.
ChatUIComponent* ChatCellView::chatUIComponent() const { return dynamic_cast<ChatUIComponent*>(Component.Get()); }

void ChatCellView::ReportMissing(std::string_view field) const {
    std::string message(TypeName());
    message += ": the template sets no \"";
    message += field;
    message += "\"";
    orin::ReportOnce(message, message);
}

}  // namespace vela
