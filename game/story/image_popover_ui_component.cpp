/*
 * Shows a story picture over the chat and has the log laid out again when it is closed. Activate
 * finds the sprite by the node's line and calls Show only once the picture is set and sized.
 * Inactivate passes the flag stored by Activate on to the log's layout.
 */
#include "game/story/image_popover_ui_component.h"

#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/table.h"
#include "game/localisation/string_table.h"
#include "game/story/chat_ui_component.h"
#include "game/story/story_host.h"

namespace vela {

void ImagePopoverUIComponent::Initialize(ChatUIComponent* sender) {
    if (orin::ui::Image* image = contentImage.Get()) image->SetPreserveAspect(true);
    _chatUIComponent = sender;
    Hide();
}

void ImagePopoverUIComponent::Activate(int nodeId, bool snapToBottomOnInactive) {
    SnapToBottomOnInactive = snapToBottomOnInactive;
    orin::ui::Image* image = contentImage.Get();
    if (!image) return;
    // A node without a line names no picture.
    const std::string_view name =
        Table::Get().ChatLanguage.Find(nodeId) ? StringTable::Get().ChatLang(nodeId).content : std::string_view();
    orin::SpriteRef sprite = StoryHost::Get().GetSprite(name);
    // Returning before Show leaves the overlay as it was; the width test also keeps a zero out of
    // the division below.
    if (!sprite || sprite->width() <= 0.0f) return;
    image->SetSprite(sprite);

    const orin::Vec2 overlay = RectTransform()->size();
    image->rectTransform()->SetSizeDelta({overlay.x, sprite->height() * overlay.y / sprite->width()});
    Show();
}

void ImagePopoverUIComponent::Inactivate() {
    if (!IsShown()) return;
    ResizeChatLog(SnapToBottomOnInactive);
    Hide();
}

void ImagePopoverUIComponent::Fields(orin::FieldMap& f) { f("contentImage", contentImage); }

}  // namespace vela
