/*
 * Turns a preset index into settings of the transition kit and starts the fades on it. FadeOut and
 * FadeIn first apply the preset, then swap in the plain fade if reduced motion asks for it, then
 * set the duration and start the kit. The kit keeps shaders, colour and type between calls, which
 * is why an id of -1 can reuse the look of the previous fade.
 */
#include "game/ui/transition_component.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/resources/resources.h"
#include "game/ui/accessibility.h"

namespace vela {

namespace {

// The world's instance, so Get() looks it up once.
struct TransitionComponentSlot {
    orin::Ref<TransitionComponent> instance;
};

// Stands in for preset 0 when the folder has none.
const TransitionPresetData kStandardPreset{};

}  // namespace

TransitionComponent& TransitionComponent::Get() {
    orin::World& world = orin::World::Get();
    auto& slot = world.services().Get<TransitionComponentSlot>();
    // A cached instance that was destroyed is not returned; the lookup below replaces it in the
    // slot.
    if (TransitionComponent* found = slot.instance.Get(); found && !found->IsDestroyed()) return *found;
    TransitionComponent* found = world.FindObjectOfType<TransitionComponent>(true);
    if (!found) found = world.CreateObject("TransitionComponent")->AddComponent<TransitionComponent>();
    slot.instance = found;
    return *found;
}

// A list that was filled before this point is kept as it is.
void TransitionComponent::Awake() {
    if (transitionPresets.empty()) LoadPresets();
}

void TransitionComponent::LoadPresets() {
    // Without this, a second load would append the presets again behind the first set.
    transitionPresets.clear();
    const auto assets = orin::Resources::Get().LoadAll<orin::TextAsset>(PRESET_FOLDER);
    for (const auto& asset : assets) {
        std::vector<std::string> errors;
        const std::string source = std::string(PRESET_FOLDER) + "/" + asset->name();
        transitionPresets.push_back(TransitionPresetData::Parse(asset->text(), source, errors));
        for (const std::string& e : errors) orin::ReportError(e);
    }
    if (transitionPresets.empty()) {
        orin::ReportOnce("transition.presets",
                         std::string(PRESET_FOLDER) + "/ holds no presets: every transition is a plain black fade");
    }
}

orin::transition::TransitionKit& TransitionComponent::kit() const {
    return orin::transition::TransitionKit::Of(world());
}

float TransitionComponent::FadeOut(int id, float time, std::function<void()> onCompleteAction) {
    if (id != -1) SetTransitionShader(id, true);
    // With id -1 no preset is applied, so this call is what replaces the layers left by an earlier
    // one.
    if (Accessibility::Get().reducedMotion()) UsePlainFade();
    time = Accessibility::Get().MotionTime(time);
    orin::transition::TransitionKit& k = kit();
    // Comes after SetTransitionShader, which leaves the preset's own duration in the kit; the
    // caller's time has to win.
    k.SetDuration(time);
    k.FadeOut(std::move(onCompleteAction));
    return time;
}

float TransitionComponent::FadeIn(int id, float time, std::function<void()> onCompleteAction) {
    if (id != -1) SetTransitionShader(id, false);
    if (Accessibility::Get().reducedMotion()) UsePlainFade();
    time = Accessibility::Get().MotionTime(time);
    orin::transition::TransitionKit& k = kit();
    k.SetDuration(time);
    k.FadeIn(std::move(onCompleteAction));
    return time;
}

void TransitionComponent::SetTransitionShader(int id, bool setTransitionColor) {
    // With four presets, ids 0 to 3 stand and 4 becomes 0. So does -1, which means "keep the look"
    // to the two fades but has no special meaning here.
    if (id < 0 || static_cast<std::size_t>(id) >= transitionPresets.size()) id = 0;
    const TransitionPresetData& preset =
        transitionPresets.empty() ? kStandardPreset : transitionPresets[static_cast<std::size_t>(id)];

    orin::transition::TransitionKit& k = kit();
    k.SetUseShader(preset.useShader);
    k.SetSelectedShaders(preset.selectedShaders);
    k.SetFadeType(preset.fadeType);
    if (setTransitionColor) k.SetFadeColor(preset.fadeColor);
    k.SetDuration(Accessibility::Get().MotionTime(preset.transitionTime));

    // Returns after fade type and colour are set, so the plain fade still uses them, and before
    // any preset shader reaches a layer.
    if (Accessibility::Get().reducedMotion()) return UsePlainFade();
    ApplyLayer(id, 0, preset);
    // The flags are shifted by one against the layers: useShader[0] governs layer 1 and
    // useShader[1] layer 2. A layer that is off must be cleared, or it would keep the shader of
    // the preset before.
    if (preset.useShader[0]) {
        ApplyLayer(id, 1, preset);
    } else {
        k.ClearLayer(1);
    }
    if (preset.useShader[1]) {
        ApplyLayer(id, 2, preset);
    } else {
        k.ClearLayer(2);
    }
}

// Changes the layers alone; colour, fade type and duration stay as the kit has them.
void TransitionComponent::UsePlainFade() {
    // Nothing sweeps, dissolves or spins across the screen: one plain fade.
    orin::transition::TransitionKit& k = kit();
    k.SetLayerShader(0, "Fade");
    k.ClearLayer(1);
    k.ClearLayer(2);
}

void TransitionComponent::ApplyLayer(int presetIndex, int layer, const TransitionPresetData& preset) {
    orin::transition::TransitionKit& k = kit();
    const int shaderIndex = preset.selectedShaders[static_cast<std::size_t>(layer)];
    const orin::transition::TransitionShader* shader = orin::transition::TransitionShaderAt(shaderIndex);
    if (!shader) {
        // The key joins preset and layer, so two bad layers of one preset are reported separately.
        orin::ReportOnce("transition.shader:" + std::to_string(presetIndex) + ":" + std::to_string(layer),
                         "transition preset " + std::to_string(presetIndex) + ": layer " + std::to_string(layer) +
                             " names shader " + std::to_string(shaderIndex) +
                             ", which the transition kit does not have");
        // The first layer must still cover the screen; the others draw nothing.
        if (layer == 0) {
            k.SetLayerShader(0, "Fade");
        } else {
            k.ClearLayer(layer);
        }
        return;
    }
    k.SetLayerShader(layer, shader->name);
    k.CopyUsedParameters(layer, preset.shaderParameters[static_cast<std::size_t>(layer)]);
}

}  // namespace vela
