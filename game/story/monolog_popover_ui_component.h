#pragma once
// The monologue overlay: a panel over the chat log with the speaker's picture
// and the line (processed as a dialogue row's), resized to the text and
// pulsing gently while it is shown. Nothing of a monologue goes into the log;
// closing the overlay lays the log out scrolled to the bottom.

#include <string_view>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/story/popover_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class MonologPopoverUIComponent : public PopoverUIComponent {
public:
    // The text's place with a speaker picture (anchored upper-centre) and
    // without one (anchored middle-left).
    static constexpr orin::Vec2 TEXT_POSITION_WITH_PICTURE{0.0f, -140.0f};

    // Template settings.
    bool animateOnActive = true;
    bool resizeElementsOnActive = true;
    float animationScaleFactor = 1.03f;
    orin::Vec2 defaultTextRectSize{760.0f, 120.0f};
    float contentSpace = 40.0f;
    orin::Vec2 contentPadding{120.0f, 120.0f};
    orin::Ref<orin::ui::RectTransform> backgroundImageRectTransform;  // the panel behind the text
    orin::Ref<orin::ui::Image> thumbnailImage;
    orin::Ref<orin::ui::Text> text;

    using PopoverUIComponent::Activate;
    void Activate(int nodeId) override;
    void Inactivate() override;

    const orin::tween::Sequence& animationSequence() const { return _animationSequence; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "MonologPopoverUIComponent"; }

private:
    void StartPulse();

    orin::tween::Sequence _animationSequence;
};

}  // namespace vela
