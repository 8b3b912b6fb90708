/*
 * Fills and shows one node's line in a bubble, with a profile picture scaled to a fixed height.
 * Activate reads the node from the string table and remembers whether the log should snap to the
 * bottom; Inactivate hands that choice to ResizeChatLog before hiding.
 */
#include "game/story/focused_chat_popover_ui_component.h"

#include <string>

#include "engine/resources/field_map.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/content/data_base_manager.h"
#include "game/content/sprite_name.h"
#include "game/content/tag_vocabulary.h"
#include "game/localisation/string_table.h"
#include "game/story/chat_cell_text.h"
#include "game/story/story_host.h"
#include "game/util/orin_util.h"

namespace vela {

void FocusedChatPopoverUIComponent::Activate(int nodeId, bool snapToBottomOnInactive) {
    SnapToBottomOnInactive = snapToBottomOnInactive;
    StringTable& strings = StringTable::Get();
    const ChatData* node = strings.GetChatData(nodeId);
    orin::ui::Image* profile = profileImage.Get();

    if (profile && node && node->command1 == static_cast<int>(Command::Param)) {
        // A value that does not parse becomes code 0, which is still looked up.
        const int code = orin::util::OrinUtil::TryParseInt(node->value1).value_or(0);
        const std::string_view path = DataBaseManager::Ins()->GetSourceList(code).Image;
        profile->SetSprite(StoryHost::Get().GetSprite(ShortSpriteName(path)));
    }
    // Also runs for a picture the node did not name. A 300 by 400 sprite at a fixed height of 200
    // becomes 150 wide; the height test prevents a division by zero.
    if (profile && profile->sprite() && profile->sprite()->height() > 0.0f) {
        const orin::SpriteRef& sprite = profile->sprite();
        profile->rectTransform()->SetSizeDelta(
            {imageFixedHeight * sprite->width() / sprite->height(), imageFixedHeight});
    }

    if (orin::ui::Text* label = text.Get()) {
        label->SetText(std::string(strings.ChatLang(nodeId).content));
        const orin::Vec2 size = FitChatCellText(*label, textMaxWidth);
        // With the default padding, text fitted to 500 by 80 gets a bubble of 580 by 136.
        if (orin::ui::RectTransform* bubble = chatBackground.Get()) bubble->SetSizeDelta(size + textPadding);
    }
    Show();
}

void FocusedChatPopoverUIComponent::Inactivate() {
    if (!IsShown()) return;
    ResizeChatLog(SnapToBottomOnInactive);
    Hide();
}

void FocusedChatPopoverUIComponent::Fields(orin::FieldMap& f) {
    f("profileImage", profileImage);
    f("chatBackground", chatBackground);
    f("text", text);
    f("imageFixedHeight", imageFixedHeight);
    f("contentPadding", contentPadding);
    f("textMaxWidth", textMaxWidth);
    f("textPadding", textPadding);
}

}  // namespace vela
