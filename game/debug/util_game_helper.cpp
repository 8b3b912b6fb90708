/*
 * Runs a strip of time-scale buttons that the developer key shows and hides. Awake hides the
 * canvas and wires the buttons once; after that a click goes through SetTimeScale to the world's
 * time, and ShowScale writes the value back as text. Hiding switches off only the canvas, so
 * Update keeps running and can see the next key press.
 */
#include "game/debug/util_game_helper.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/field_map.h"
#include "engine/resources/resources.h"
#include "engine/resources/template.h"
#include "game/debug/developer_toggle.h"

namespace vela::util {

void GameHelper::Fields(orin::FieldMap& f) {
    f("canvas", canvas);
    f("buttons", buttons);
    f("scales", scales);
    f("scaleText", scaleText);
}

GameHelper* GameHelper::Get() {
    orin::World& world = orin::World::Get();
    if (GameHelper* found = world.FindObjectOfType<GameHelper>(true)) return found;
    orin::TemplateRef tpl = orin::Resources::Get().Load<orin::Template>(PREFAB_PATH);
    if (!tpl) {
        orin::ReportError(std::string(PREFAB_PATH) + ": the time-scale strip cannot be made");
        return nullptr;
    }
    orin::GameObject* object = tpl->Instantiate(nullptr);
    return object ? object->GetComponent<GameHelper>() : nullptr;
}

void GameHelper::Awake() {
    if (orin::ui::Canvas* c = canvas.Get()) c->SetEnabled(false);
    if (m_wired) return;
    m_wired = true;
    orin::Ref<GameHelper> self(this);
    // Stops at the shorter list: with 4 buttons and 3 scales the fourth button gets no listener.
    for (std::size_t i = 0; i < buttons.size() && i < scales.size(); ++i) {
        UIExtension::Button* button = buttons[i].Get();
        if (!button) continue;
        const float scale = scales[i];
        button->onClick.AddListener([self, scale] {
            if (GameHelper* helper = self.Get()) helper->SetTimeScale(scale);
        });
    }
    ShowScale();
}

void GameHelper::OnEnable() { DeveloperToggle::Get().Arm(); }
void GameHelper::OnDisable() { DeveloperToggle::Get().Disarm(); }

void GameHelper::Update() {
    if (!DeveloperToggle::Get().Pressed()) return;
    orin::ui::Canvas* c = canvas.Get();
    if (!c) return;
    c->SetEnabled(!c->enabled());
    // The time scale may have changed while the strip was hidden, so the text is refreshed on
    // showing.
    if (c->enabled()) ShowScale();
}

void GameHelper::SetTimeScale(float value) {
    // A value of -1 becomes 0; so does NaN, because std::max keeps its first argument when the
    // comparison fails.
    world().time().timeScale = std::max(0.0f, value);
    ShowScale();
}

void GameHelper::ShowScale() {
    orin::ui::Text* text = scaleText.Get();
    if (!text) return;
    char buffer[32];
    // Two significant digits: 0.25 gives "x0.25", 2 gives "x2" and 100 gives "x1e+02".
    std::snprintf(buffer, sizeof buffer, "x%.2g", static_cast<double>(world().time().timeScale));
    text->SetText(std::string_view(buffer));
}

}  // namespace vela::util
