#pragma once
// The ending and chapter-end (dream) screen: under a long fade the story
// gives way to the outcome's picture and main line; a tap then rolls the
// ending credits (an ending) or asks for a review and starts the next
// chapter (a dream). A child of the game screen, created hidden; the story's
// outcome command calls Show. Taps before the delay ends are ignored.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/story/ending_credit_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {


class EndUIComponent : public orin::ui::UIElement,
                       public GameUIComponent::IPanel,
                       public orin::ui::IPointerClickHandler {
public:
    // The outcome types of the tag vocabulary this screen plays.
    static constexpr int TYPE_END = 4;
    static constexpr int TYPE_DREAM = 5;
    static constexpr float SHOW_FADE_TIME = 3.0f;
    static constexpr float FADE_TIME = 1.0f;
    static constexpr float IMAGE_WIDTH = 912.0f;

    orin::Ref<orin::ui::Image> endImage;
    orin::Ref<orin::ui::Text> continueText;
    orin::Ref<orin::ui::Text> subTitleText;
    orin::Ref<orin::ui::Text> contentText;
    float delayToEnableInteraction = 1.0f;
    bool interactable = false;
    std::function<void(orin::ui::PointerEventData*)> onClick;
    std::function<void(int)> onComplete;
    int m_value = 0;
    int m_type = 0;

    // Taken from the game screen at Initialize unless set.
    orin::Ref<ChatUIComponent> chatUIComponent;
    orin::Ref<EndingCreditUIComponent> endCreditUIComponent;

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override { Show(m_value, m_type, {}); }
    void Show(int id, int type, std::function<void(int)> callback);
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;

    void ImgShowDelayProc();
    orin::Routine EnableInteractionWithDelay(float delay);
    void TransitToEndCredit(orin::ui::PointerEventData* eventData);
    void GotoNextChapterChatUIComponent(orin::ui::PointerEventData* eventData);
    void DoOnRequestReviewCallBack();

    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    // What the screen did, in order ("FadeOut 3", "ImgShowDelayProc", ...).
    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "EndUIComponent"; }

private:
    void Record(std::string step) { m_steps.push_back(std::move(step)); }
    std::vector<std::string> m_steps;
};

}  // namespace vela
