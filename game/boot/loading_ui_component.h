#pragma once
// The title screen, the LoadingUI sub-canvas of the root UI. When first shown
// it starts the title music, fits the title picture to the screen and spins
// the loading indicator; once the boot is done (OnInitializeComplete) it
// shows its two lines and takes one tap, which hands over to the game.
// Tappable only between OnInitializeComplete and that tap.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/boot/loading_text.h"
#include "game/boot/music_source.h"
#include "game/boot/sand_glass.h"
#include "game/core/sub_canvas_component.h"

namespace orin {
class FieldMap;
}

namespace vela {

class LoadingUIComponent : public SubCanvasComponent, public orin::ui::IPointerClickHandler {
public:
    orin::Ref<orin::ui::Image> titleImage;
    orin::Ref<orin::ui::Text> logoText;
    // The two lines of the message box.
    orin::Ref<orin::ui::Text> loadingDescText;
    orin::Ref<orin::ui::Text> continueText;
    // The panel behind the two lines (may be absent).
    orin::Ref<orin::GameObject> messageBox;
    orin::Ref<orin::ui::Slider> progressSlider;
    orin::Ref<SandGlass> loadingIcon;
    orin::Ref<LoadingText> loadingText;
    orin::Ref<MusicSource> titleBgm;

    // Untappable.
    void Initialize() override;
    // Untappable and shown.
    void OnActivate() override;
    // Hidden.
    void OnDisActivate() override;
    // Ends the loading text and shows the message box with TURN_ON_MUSIC and
    // TAP_TO_CONTINUE in the current language.
    void Ready();
    // Ready, the hourglass pulses, and the title takes a tap.
    void OnInitializeComplete();

    // The hand-over: only while tappable.
    void OnPointerClick(orin::ui::PointerEventData& eventData) override;
    bool interactable() const { return _interactable; }

    // Sizes the title picture to cover the screen, keeping its proportions.
    void FitTitleImage();
    // The size a w x h picture takes to cover a W x H screen.
    static orin::Vec2 CoverSize(orin::Vec2 picture, orin::Vec2 screen);

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "LoadingUIComponent"; }

protected:
    void Start() override;

private:
    void SetMessageBoxShown(bool shown);

    bool _interactable = false;
};

}  // namespace vela
