#pragma once
// The credits sheet: the game's credits under their title, sliding down
// from above the game screen and back up. A panel of the game screen,
// created hidden; OnVisibilityChanged is its only opener, and the back key
// closes it while it is shown.

#include <string_view>

#include "engine/core/ref.h"
#include "game/ui/panel_slide.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class CreditUIComponent : public orin::ui::UIElement, public GameUIComponent::IPanel {
public:
    static constexpr float SLIDE_TIME = 0.3f;

    orin::Ref<orin::ui::Text> titleText;
    orin::Ref<orin::ui::Text> contentText;
    float contentPadding = 200.0f;
    bool m_IsVisible = false;

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override { OnVisibilityChanged(true); }
    void Close() override { OnVisibilityChanged(false); }
    bool OnEscClick() override;
    bool IsShown() const override { return m_IsVisible; }

    void OnVisibilityChanged(bool isVisible);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "CreditUIComponent"; }

private:
    PanelSlide m_slide;
};

}  // namespace vela
