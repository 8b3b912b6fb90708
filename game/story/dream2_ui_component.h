#pragma once
// The dream interlude: a picture and a line shown over the running chat,
// with the outcome's sound, until the player taps back into the chat, which
// resumes where it paused. A child of the game screen, created hidden; the
// story's outcome command calls Show. No fade and no delay: the first tap
// after it shows is taken.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"
#include "game/story/chat_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {


class Dream2UIComponent : public orin::ui::UIElement,
                          public GameUIComponent::IPanel,
                          public orin::ui::IPointerClickHandler {
public:
    static constexpr int TYPE_DREAM2 = 13;

    orin::Ref<orin::ui::Image> endImage;
    orin::Ref<orin::ui::Text> continueText;
    orin::Ref<orin::ui::Text> subTitleText;
    orin::Ref<orin::ui::Text> contentText;
    float delayToEnableInteraction = 0.0f;
    bool interactable = false;
    std::function<void(orin::ui::PointerEventData*)> onClick;
    std::function<void(int)> onComplete;
    int m_value = 0;
    int m_type = 0;

    // Taken from the game screen at Initialize unless set.
    orin::Ref<ChatUIComponent> chatUIComponent;

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override { Show(m_value, m_type, {}); }
    void Show(int id, int type, std::function<void(int)> callback);
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;

    void ImgShowDelayProc();
    void ReturnToChatUIComponent(orin::ui::PointerEventData* eventData);

    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "Dream2UIComponent"; }

private:
    std::vector<std::string> m_steps;
};

}  // namespace vela
