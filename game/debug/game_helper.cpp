/*
 * Shows and hides the developer panel on the toggle key. Get finds the world's helper or creates
 * it from its prefab; enabling it arms the shared DeveloperToggle if the build switch is on, and
 * Update then reacts to presses. The panel itself belongs to GameHelperUI, which this code only
 * switches and refreshes.
 */
#include "game/debug/game_helper.h"

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "game/core/game_setting.h"
#include "game/debug/developer_toggle.h"
#include "game/debug/game_helper_ui.h"

namespace vela::Tools::GameHelper {

void GameHelper::Fields(orin::FieldMap& f) { f("ui", ui); }

GameHelper* GameHelper::Get() {
    orin::World& world = orin::World::Get();
    if (GameHelper* found = world.FindObjectOfType<GameHelper>(true)) return found;
    orin::TemplateRef tpl = orin::Resources::Get().Load<orin::Template>(PREFAB_PATH);
    if (!tpl) {
        orin::ReportError(std::string(PREFAB_PATH) + ": the developer panel cannot be made");
        return nullptr;
    }
    orin::GameObject* object = tpl->Instantiate(nullptr);
    // Also null when the created object carries no GameHelper.
    return object ? object->GetComponent<GameHelper>() : nullptr;
}

void GameHelper::Awake() {
    if (!ui) ui = gameObject()->GetComponent<GameHelperUI>();
    if (GameHelperUI* panel = ui.Get()) panel->SetShown(false, false);
}

void GameHelper::OnEnable() {
    // A build without the switch leaves the key to the game.
    m_armed = GameSetting::Instance().Cheat_DebugLog_Mode;
    if (m_armed) DeveloperToggle::Get().Arm();
}

void GameHelper::OnDisable() {
    // Uses the remembered flag rather than the switch, so Arm and Disarm stay paired even if the
    // switch changed in between.
    if (m_armed) DeveloperToggle::Get().Disarm();
    m_armed = false;
}

void GameHelper::Update() {
    if (!m_armed || !DeveloperToggle::Get().Pressed()) return;
    Toggle();
}

void GameHelper::Toggle() {
    GameHelperUI* panel = ui.Get();
    if (!panel) return;
    // A panel that is visible but takes no input is not hidden: the first press makes it take
    // input, and the next one hides it.
    if (panel->shown() && panel->takesInput()) {
        Hide();
    } else {
        Show();
    }
}

void GameHelper::Show() {
    GameHelperUI* panel = ui.Get();
    if (!panel) return;
    panel->SetShown(true, true);
    panel->Refresh();
}

void GameHelper::Hide() {
    if (GameHelperUI* panel = ui.Get()) panel->SetShown(false, false);
}

}  // namespace vela::Tools::GameHelper
