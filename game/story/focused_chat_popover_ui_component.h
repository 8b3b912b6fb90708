#pragma once
// The focus overlay: one line in a bubble with the speaker's profile picture,
// held below the chat log while its node waits (the story player keeps
// ceil(imageFixedHeight + contentPadding) of room for it). A slot 1 Param
// names the profile picture; the line is shown as it stands in the content.

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/story/popover_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class FocusedChatPopoverUIComponent : public PopoverUIComponent {
public:
    // Template settings.
    orin::Ref<orin::ui::Image> profileImage;
    orin::Ref<orin::ui::RectTransform> chatBackground;  // the bubble
    orin::Ref<orin::ui::Text> text;
    float imageFixedHeight = 200.0f;
    float contentPadding = 60.0f;
    float textMaxWidth = 640.0f;
    orin::Vec2 textPadding{80.0f, 56.0f};

    using PopoverUIComponent::Activate;
    void Activate(int nodeId, bool snapToBottomOnInactive) override;
    void Inactivate() override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "FocusedChatPopoverUIComponent"; }
};

}  // namespace vela
