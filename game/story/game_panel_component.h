#pragma once
// A panel or window of the game screen in its plain form: a titled sheet
// that the game screen initialises (hidden, at rest), opens and closes, and
// that closes itself on the back key. Windows that take the game screen's
// focus (store, settings) pause the story while they are open. The screens
// whose own content comes later (collections' information panels, route
// pop-ups, credits, play history, the story's outcome screens) use it until
// their own component takes its place on the template.

#include <string_view>

#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/story/game_ui_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class GamePanelComponent : public orin::ui::UIElement, public GameUIComponent::IDeathScreen {
public:
    // The title's text code (-1: the title is left as authored).
    int titleCode = -1;
    orin::Ref<orin::ui::Text> titleText;
    // A window: opening it takes the game screen's focus, closing gives it back.
    bool takesFocus = false;
    orin::Ref<orin::ui::Button> closeButton;

    // At rest (anchored position zero), titled in the current language, hidden.
    void Initialize(GameUIComponent& gameUI) override;
    // Shown; a window only while the game screen takes input.
    void Show() override;
    void Close() override;
    bool OnEscClick() override;
    bool IsShown() const override;
    // The outcome screen's entry: shown (under the cover).
    void InitUI(int id) override;
    void LazyInitUI() override {}

    int shownId() const { return m_shownId; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "GamePanelComponent"; }

protected:
    void Awake() override;
    void Methods(orin::MethodMap& m) override;

private:
    orin::Ref<GameUIComponent> m_gameUI;
    int m_shownId = 0;
};

}  // namespace vela
