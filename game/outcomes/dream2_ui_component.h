#pragma once
// The dream interlude: a picture and a line shown over the running chat,
// with the outcome's sound, until the player taps back into the chat, which
// resumes where it paused. A child of the game screen, created hidden; the
// story's outcome command calls Show. No fade and no delay: the first tap
// after it shows is taken.

#include <functional>
#include <string_view>

#include "game/outcomes/outcome_panel.h"

namespace orin {
class FieldMap;
}

namespace vela {

class Dream2UIComponent : public OutcomePanel {
public:
    static constexpr int TYPE_DREAM2 = 13;

    Dream2UIComponent() { delayToEnableInteraction = 0.0f; }

    using OutcomePanel::Initialize;
    using OutcomePanel::Show;
    void Show(int id, int type, std::function<void(int)> callback) override;

    void ImgShowDelayProc() override;
    void ReturnToChatUIComponent(orin::ui::PointerEventData* eventData);

    std::string_view TypeName() const override { return "Dream2UIComponent"; }
};

}  // namespace vela
