#pragma once
// The death screen: the outcome's title and main line over the game screen
// until the player taps back into the chat, which restarts at the death's
// reset node. A child of the game screen, created hidden; the scene manager
// fills it under the cover (InitUI) and starts its delay once uncovered
// (LazyInitUI). Taps before the delay ends are ignored.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class DeathUIComponent : public orin::ui::UIElement,
                         public GameUIComponent::IDeathScreen,
                         public orin::ui::IPointerClickHandler {
public:
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> subtitleText;
    orin::Ref<orin::ui::Text> continueText;
    float delayToEnableInteraction = 1.0f;
    bool interactable = false;
    std::function<void()> onClick;

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override;
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;
    void InitUI(int id) override;
    void LazyInitUI() override;
    orin::Routine EnableInteractionWithDelay(float delay);
    void DoOnTransitToGameUI();

    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    // What the screen did, in order ("InitUI 6021", "Interactable", "Tap", ...).
    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "DeathUIComponent"; }

private:
    std::vector<std::string> m_steps;
};

}  // namespace vela
