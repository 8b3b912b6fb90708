#pragma once
// What the two picture-and-line outcome screens share (the ending and
// chapter-end screen, and the dream interlude): their texts and picture, the
// tap that leads on once the screen is interactable, the outcome they show
// and the steps they took. Each is a child of the game screen, created
// hidden; the story's outcome command calls Show.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/chat_ui_component.h"
#include "game/story/game_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct End;

class OutcomePanel : public orin::ui::UIElement,
                     public GameUIComponent::IPanel,
                     public orin::ui::IPointerClickHandler {
public:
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

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override { Show(m_value, m_type, {}); }
    virtual void Show(int id, int type, std::function<void(int)> callback) = 0;
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;

    virtual void ImgShowDelayProc() = 0;

    // A tap before the screen is interactable is ignored.
    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    // What the screen did, in order ("FadeOut 3", "ImgShowDelayProc", ...).
    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);

protected:
    // The outcome's picture on the image, `width` wide at the picture's own
    // aspect; the image is shown with or without one.
    void ShowEndPicture(const End* end, float width);
    void Record(std::string step) { m_steps.push_back(std::move(step)); }

private:
    std::vector<std::string> m_steps;
};

}  // namespace vela
