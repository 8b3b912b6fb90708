#pragma once
// The speaker-name row above a speaker's first line: the speaker's face and
// name. Always Height tall. A node whose face or name is missing in the
// content is reported and keeps what the view showed.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/story/chat_cell_view.h"

namespace orin {
class FieldMap;
}

namespace vela {

class ThumbnailCell : public ChatCellView {
public:
    static constexpr float Height = 100.0f;

    // Template settings.
    orin::Ref<orin::ui::Image> thumbnailImage;
    orin::Ref<orin::ui::Text> text;

    // Also clears the face.
    void Initialize(ChatUIComponent* component) override;
    void SetData(int nodeId, float& height) override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ThumbnailCell"; }
};

}  // namespace vela
