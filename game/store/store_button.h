#pragma once
// The ticket counter in the game screen's title bar: the balance on a
// button that opens the store. A change the player paid for bumps it (up
// to 1.2 and back); below the shortage level its number blinks red without
// end. It shows the balance again, without the bump, whenever it becomes
// visible. Under reduced motion there is no bump and the number stays red
// without blinking (it follows the option at once). Lives on the game
// screen's template; main thread.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/choice_screen.h"

namespace orin {
class FieldMap;
}

namespace vela {

class StoreButton : public orin::ui::UIElement, public ITicketCounter {
public:
    static constexpr float BUMP_SCALE = 1.2f;
    static constexpr orin::Color ALARM_COLOR{0.93f, 0.16f, 0.2f, 1.0f};

    orin::Ref<orin::ui::Button> button;
    orin::Ref<orin::ui::Text> text;

    void Initialize();
    void UpdateUI(bool animate) override;

    bool IsBumping() const { return m_bump.IsActive(); }
    bool IsBlinking() const { return m_blink.IsActive(); }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "StoreButton"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void SetBalanceText();
    void UpdateColor();

    orin::tween::Sequence m_bump;
    orin::tween::Tween m_blink;
    orin::Color m_initialColor = orin::Color::White();
    bool m_initialised = false;
    std::uint32_t m_optionsListener = 0;
};

}  // namespace vela
