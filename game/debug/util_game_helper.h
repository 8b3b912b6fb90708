#pragma once
// The simple developer strip: a canvas of its own with a few time-scale
// buttons (slow motion to fast forward, for watching fades and delays), shown
// and hidden by the developer key wherever the object is placed. The boot
// places it beside the developer panel when Cheat_DebugLog_Mode is on; it
// makes itself from "Prefabs/GameHelper/SimpleGameHelper" through Get.

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/ui/button.h"

namespace orin {
class FieldMap;
}

namespace vela::util {

class GameHelper : public orin::Component {
public:
    static constexpr std::string_view PREFAB_PATH = "Prefabs/GameHelper/SimpleGameHelper";

    orin::Ref<orin::ui::Canvas> canvas;
    // Button i sets the time scale to scales[i].
    std::vector<orin::Ref<UIExtension::Button>> buttons;
    std::vector<float> scales;
    // Shows the time scale in force.
    orin::Ref<orin::ui::Text> scaleText;

    // The scene's instance, else one made from the template (nullptr, reported,
    // when it cannot be read).
    static GameHelper* Get();

    // The world's time scale (scaled waits, tweens and routines follow it); a
    // negative value is taken as 0.
    void SetTimeScale(float value);
    void Refresh() {}

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "vela.util.GameHelper"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ShowScale();
    bool m_wired = false;
};

}  // namespace vela::util
