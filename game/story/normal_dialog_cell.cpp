/*
 * Fills a text bubble row and derives its height from the text. SetData prepares the line, lets
 * FitChatCellText measure it within maxWidth, sizes the bubble from the result and adds the row's
 * padding.
 */
#include "game/story/normal_dialog_cell.h"

#include "engine/resources/field_map.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/content_records.h"
#include "game/localisation/string_table.h"
#include "game/story/chat_cell_text.h"

namespace vela {

void NormalDialogCell::SetData(int nodeId, float& height) {
    ChatCellView::SetData(nodeId, height);
    orin::ui::Text* label = text.Get();
    orin::ui::RectTransform* bubble = imageTransform.Get();
    if (!label || !bubble) {
        ReportMissing(label ? "imageTransform" : "text");
        return;
    }

    std::string line = ChatCellText(nodeId);
    if (m_nbsp) line = ChatCellNoBreakSpaces(line);
    label->SetText(std::move(line));
    const orin::Vec2 textSize = FitChatCellText(*label, maxWidth);

    const ChatData* node = StringTable::Get().GetChatData(nodeId);
    const bool side = node && (node->position == 1 || node->position == 2);
    float width = bubble->sizeDelta().x;
    // Positions 1 and 2 count as sides: with the default padding a text 300 wide gives a bubble of
    // 360, or 0 when the width is left to the anchors. Other positions keep the bubble's present
    // width.
    if (side) width = adjustImageRectWidth ? textSize.x + textPadding.x : 0.0f;
    bubble->SetSizeDelta({width, textSize.y + textPadding.y});

    height = bubble->sizeDelta().y + contentPaddingHeight;
}

void NormalDialogCell::Fields(orin::FieldMap& f) {
    f("maxWidth", maxWidth);
    f("textPadding", textPadding);
    f("contentPaddingHeight", contentPaddingHeight);
    f("adjustImageRectWidth", adjustImageRectWidth);
    f("imageTransform", imageTransform);
    f("text", text);
    f("m_nbsp", m_nbsp);
}

}  // namespace vela
