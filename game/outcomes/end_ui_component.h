#pragma once
// The ending and chapter-end (dream) screen: under a long fade the story
// gives way to the outcome's picture and main line; a tap then rolls the
// ending credits (an ending) or asks for a review and starts the next
// chapter (a dream). A child of the game screen, created hidden; the story's
// outcome command calls Show. Taps before the delay ends are ignored.

#include <functional>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/outcomes/ending_credit_ui_component.h"
#include "game/outcomes/outcome_panel.h"

namespace vela {

class EndUIComponent : public OutcomePanel {
public:
    // The outcome types of the tag vocabulary this screen plays.
    static constexpr int TYPE_END = 4;
    static constexpr int TYPE_DREAM = 5;
    static constexpr float SHOW_FADE_TIME = 3.0f;
    static constexpr float FADE_TIME = 1.0f;
    static constexpr float IMAGE_WIDTH = 912.0f;

    // Taken from the game screen at Initialize unless set.
    orin::Ref<EndingCreditUIComponent> endCreditUIComponent;

    void Initialize(GameUIComponent& gameUI) override;
    using OutcomePanel::Initialize;
    using OutcomePanel::Show;
    void Show(int id, int type, std::function<void(int)> callback) override;

    void ImgShowDelayProc() override;
    orin::Routine EnableInteractionWithDelay(float delay);
    void TransitToEndCredit(orin::ui::PointerEventData* eventData);
    void GotoNextChapterChatUIComponent(orin::ui::PointerEventData* eventData);
    void DoOnRequestReviewCallBack();

    std::string_view TypeName() const override { return "EndUIComponent"; }
};

}  // namespace vela
