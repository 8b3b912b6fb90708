#pragma once
// The ending credits: after an ending the credits roll once, then the end
// list shows which endings the player has reached and offers a restart from
// the beginning or from one of three fixed checkpoints. A child of the game
// screen, created hidden; the ending screen calls Show once it is covered.
// After the first complete roll every later ending goes straight to the list.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/resources/sprite.h"
#include "engine/tween/tween_handle.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/story/game_ui_component.h"
#include "game/story/chat_ui_component.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela {

struct Checkpoint;

class EndingCreditUIComponent : public orin::ui::UIElement, public GameUIComponent::IPanel {
public:
    static constexpr float FADE_TIME = 1.0f;
    static constexpr int CHECKPOINT_BUTTON_TEXTS[3] = {10735, 10736, 10737};
    // The caption of an ending not reached yet.
    static constexpr int NOT_REACHED_TXT = 9040;

    // One ending of the end list.
    struct EndInfo {
        orin::Ref<orin::ui::Image> target;
        int routeId = 0;  // the achievement that marks the ending as reached
        orin::SpriteRef sprite;
        orin::Ref<orin::ui::Image> lock_target;  // kept for the template; unused
        // The name under the picture: text `titleCode` (the ending's own
        // title) once reached, NOT_REACHED_TXT until then.
        orin::Ref<orin::ui::Text> caption;
        int titleCode = 0;

        void Fields(orin::FieldMap& f);
    };

    orin::Ref<orin::ui::ScrollRect> scrollRect;
    orin::Ref<orin::ui::Text> developerListText;
    float creditAutoScrollSpeed = 40.0f;
    orin::Ref<orin::ui::RectTransform> endListRectTransform;
    std::vector<EndInfo> info;
    orin::SpriteRef defaultContentSprite;
    orin::Ref<UIExtension::Button> restartButton;
    orin::Ref<UIExtension::Button> checkpoint1_btn;
    orin::Ref<UIExtension::Button> checkpoint2_btn;
    orin::Ref<UIExtension::Button> checkpoint3_btn;
    orin::Ref<orin::ui::Text> m_MainText;

    // Taken from the game screen at Initialize unless set.
    orin::Ref<ChatUIComponent> chatUIComponent;

    void Initialize(GameUIComponent& gameUI) override;
    void Initialize();
    void Show() override;
    void Close() override;
    bool OnEscClick() override { return false; }
    bool IsShown() const override;

    void RestartFromBeginning();
    void GoToEndingRoute(int index);

    bool IsRolling() const;
    const std::vector<std::string>& steps() const { return m_steps; }

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "EndingCreditUIComponent"; }

protected:
    void Awake() override;

private:
    void TransitToCreditText();
    void TransitToEndList();
    void ResetAndGotoCheckpoint(const Checkpoint& checkpoint);
    void ChangeChapter(int id);

    std::vector<std::string> m_steps;
    // A restart (from the beginning or a checkpoint) is under way: until the
    // panel shows again, the screen takes no input.
    bool m_restarting = false;
    bool BeginRestart();
    orin::tween::Tween m_roll;
};

}  // namespace vela
