#pragma once
// The developer panel's switch: one object for the whole run, made from the
// template "Prefabs/GameHelper/GameHelper" when the scene has none. It starts
// hidden (drawing and input off); the developer key (F12 on a desktop, the
// back key on a device without one, see DeveloperToggle) shows and hides it,
// only while the build setting Cheat_DebugLog_Mode is on. Showing refreshes
// the panel (GameHelperUI).

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/debug/game_helper_ui.h"

namespace orin {
class FieldMap;
}

namespace vela::Tools::GameHelper {

class GameHelper : public orin::Component {
public:
    static constexpr std::string_view PREFAB_PATH = "Prefabs/GameHelper/GameHelper";

    orin::Ref<GameHelperUI> ui;

    // The scene's instance, else one made from the template; nullptr when the
    // template cannot be read (reported).
    static GameHelper* Get();

    // Shown if it was hidden or shown without input, hidden if fully shown.
    void Toggle();
    void Show();
    void Hide();

    void Fields(orin::FieldMap& f);
    std::string_view TypeName() const override { return "GameHelper"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool m_armed = false;
};

}  // namespace vela::Tools::GameHelper
