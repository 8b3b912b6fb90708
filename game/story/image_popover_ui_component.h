#pragma once
// The picture overlay: a story picture over the whole chat log, drawn with
// its proportions kept. A picture name without a sprite leaves the overlay
// hidden (the node still waits and is logged by the story player).

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "game/story/popover_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class ImagePopoverUIComponent : public PopoverUIComponent {
public:
    static constexpr std::string_view ImagePath = "Images/";

    // Template settings.
    orin::Ref<orin::ui::Image> contentImage;

    // Keeps the picture's proportions and stays where the template put it
    // among its siblings.
    void Initialize(ChatUIComponent* sender) override;
    using PopoverUIComponent::Activate;
    void Activate(int nodeId, bool snapToBottomOnInactive) override;
    void Inactivate() override;

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "ImagePopoverUIComponent"; }
};

}  // namespace vela
