#pragma once
// The title card of a story part: a cover picture, a two-line title and a
// line asking for a tap, over the game screen. A child of the game screen,
// created hidden; its caller hands Show the record id and what a tap does,
// and closes it afterwards. One tap is taken per Show, after the delay.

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

namespace orin {
class FieldMap;
}

namespace vela {

class PrologueUIComponent : public orin::ui::UIElement,
                            public GameUIComponent::IPanel,
                            public orin::ui::IPointerClickHandler {
public:
    static constexpr int TitleTextFont = 42;
    static constexpr int SubtitleTextFont = 80;
    static constexpr float FADE_TIME = 1.0f;

    orin::Ref<orin::ui::Image> image;
    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> continueText;
    float delayToEnableInteraction = 1.0f;
    bool interactable = false;
    std::function<void()> onClick;

    // "<size=42>{title}</size>\n<size=80>{subtitle}</size>"
    static std::string FormatTitle(std::string_view title, std::string_view subtitle);
    // The picture's size covering a panel of `panel` with the sprite's
    // proportions kept (it may overflow one side).
    static orin::Vec2 CoverSize(orin::Vec2 sprite, orin::Vec2 panel);

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override;
    void Show(int dataId, std::function<void()> onInteracted);
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;

    void OnPointerClick(orin::ui::PointerEventData& eventData) override;

    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "PrologueUIComponent"; }

private:
    void OnCovered(int dataId, std::function<void()> onInteracted);
    orin::Routine EnableInteractionWithDelay(float delay);

    std::vector<std::string> m_steps;
};

}  // namespace vela
