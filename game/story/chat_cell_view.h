#pragma once
// The base of every chat cell: a row view of the chat log's recycling list
// view that fills itself from a story node and reports the row height it
// needs (the log keeps it in SavedChatData::height). Taken from its template
// by the story player (Component) or by the play-history panel (no story
// player); a view can come back recycled with another node, so SetData resets
// everything it touches.

#include <functional>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/list_cell_view.h"

namespace vela {

class ChatUIComponent;

class ChatCellView : public orin::ui::ListCellView {
public:
    // The cells' event callback: (node id, flag).
    using EventCallBack = std::function<void(int, int)>;

    // The node shown; 0 while the view shows none.
    int id = 0;
    // The story player, held weakly; empty in the play history.
    orin::Ref<orin::Component> Component;

    // Stores the story player.
    virtual void Initialize(ChatUIComponent* component);
    // Fills the view for node `nodeId` and writes the row height it needs.
    // The base records the node and needs no height.
    virtual void SetData(int nodeId, float& height);
    // The base ignores the callback.
    virtual void SetEventCallBack(EventCallBack callback);
    // The row's view became visible or hidden (`active` tells which).
    virtual void OnVisibilityChanged();

    // The story player, when it is still there.
    ChatUIComponent* chatUIComponent() const;

    std::string_view TypeName() const override { return "ChatCellView"; }

protected:
    // A template that left a reference this cell needs empty: reported once
    // per cell type and field, and the row gets no height.
    void ReportMissing(std::string_view field) const;
};

}  // namespace vela
