/*
 * Fills a chat row with a node's picture and reports the row height that results. SetData runs the
 * base class first, finds the image through Picture, takes the path format from PathFormat and
 * looks the sprite up by the formatted name. The sprite's proportions decide the picture's size,
 * and that size decides the height.
 */
#include "game/story/image_cell.h"

#include "engine/resources/field_map.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/content/content_records.h"
#include "game/content/tag_vocabulary.h"
#include "game/localisation/string_table.h"
#include "game/story/story_host.h"
#include "game/util/format.h"

namespace vela {

void ImageCell::SetData(int nodeId, float& height) {
    ChatCellView::SetData(nodeId, height);
    orin::ui::Image* picture = Picture();
    if (!picture) {
        ReportMissing("button");
        return;
    }

    StringTable& strings = StringTable::Get();
    m_filePath = std::string(PathFormat(strings.GetChatData(nodeId)));
    const orin::SpriteRef sprite =
        StoryHost::Get().GetSprite(util::Format(m_filePath, strings.ChatLang(nodeId).content));
    picture->SetSprite(sprite);

    orin::Vec2 size{100.0f, 100.0f};
    if (sprite && sprite->width() > 0.0f && sprite->height() > 0.0f) {
        const float w = sprite->width();
        const float h = sprite->height();
        // A wide picture gets the full width, a tall or square one the full height: with the
        // default limits 1200 x 600 becomes 600 x 300, and 300 x 600 becomes 200 x 400.
        size = w > h ? orin::Vec2{imageMaxWidth, h / w * imageMaxWidth} : orin::Vec2{imageMaxHeight * w / h, imageMaxHeight};
    }
    picture->rectTransform()->SetSizeDelta(size);
    height = size.y + contentPaddingHeight;
}

orin::ui::Image* ImageCell::Picture() const {
    orin::ui::Button* b = button.Get();
    if (!b) return nullptr;
    if (auto* image = dynamic_cast<orin::ui::Image*>(b->targetGraphic())) return image;
    return b->GetComponent<orin::ui::Image>();
}

std::string_view ImageCell::PathFormat(const ChatData* node) const {
    return node && node->type == static_cast<int>(NodeType::Artifact) ? ArtifactPath : ImagePath;
}

void ImageCell::Fields(orin::FieldMap& f) {
    f("imageMaxHeight", imageMaxHeight);
    f("imageMaxWidth", imageMaxWidth);
    f("contentPaddingHeight", contentPaddingHeight);
    f("button", button);
}

}  // namespace vela
