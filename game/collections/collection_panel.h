#pragma once
// The base of the collections' information panels (achievement, history
// entry, character profile): a full-screen panel of the game screen that
// slides in from the right over the tabs and back out, through one
// PanelSlide, so a Show during a slide-out stays shown. Created hidden by the
// game screen's Initialize; the back key closes it while it is active.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"
#include "game/ui/panel_slide.h"

namespace vela {

class CollectionPanel : public orin::ui::UIElement, public GameUIComponent::IPanel {
public:
    static constexpr float SLIDE_TIME = 0.5f;
    // How far beyond its width a panel starts its slide-in.
    static constexpr float SLIDE_IN_MARGIN = 100.0f;

    // Stops any slide, at rest and hidden.
    void Initialize(GameUIComponent& gameUI) override;
    // Slides in showing what it showed last (the collections open these
    // panels with their own Show and a record).
    void Show() override;
    // Shown or on its way in; a panel on its way out is closed already, so
    // the back key passes on to what lies under it.
    bool IsShown() const override;
    // Still drawn: shown, or sliding in or out.
    bool IsActive() const;
    bool OnEscClick() override;
    bool IsSliding() const { return m_slide.IsSliding(); }

    std::string_view TypeName() const override { return "CollectionPanel"; }

protected:
    // Activates the panel and slides it from the right edge (its width +
    // the margin) to x 0 with an out-cubic ease.
    void SlideIn();
    // Slides the panel to x = its width, then hides it.
    void SlideOut();

private:
    PanelSlide m_slide;
    bool m_closing = false;
};

}  // namespace vela
