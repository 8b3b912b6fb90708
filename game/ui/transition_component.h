#pragma once
// Runs every screen transition of the game: covers and uncovers the whole
// screen through the transition kit with one of the presets of
// "Transition Data/", named by index. One in the scene, reached through
// Get(); it reads the presets when it awakes. Completion actions run once, in
// the frame the fade ends; a fade started while another runs replaces it.
//
// Preset 0 is the standard transition of every screen change; an index out
// of range falls back to it. With no presets at all, a plain black fade
// stands in for preset 0.
//
// Under reduced motion every preset is drawn as the plain fade in its own
// colour, and no fade takes longer than Accessibility::REDUCED_MOTION_TIME.

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/transition/transition_kit.h"
#include "game/ui/transition_preset_data.h"

namespace vela {

class TransitionComponent final : public orin::Component {
public:
    static constexpr std::string_view PRESET_FOLDER = "Transition Data";

    // The scene's instance, found on first use; made on an object of its own
    // when the scene has none.
    static TransitionComponent& Get();

    std::string_view TypeName() const override { return "TransitionComponent"; }

    // The presets in order; filled from PRESET_FOLDER when the component
    // awakes with the list still empty.
    std::vector<TransitionPresetData> transitionPresets;

    // Covers the screen over `time` seconds. Unless `id` is -1, preset `id`
    // is applied first, with its colour. Answers the time it takes (`time`,
    // or the brief time under reduced motion).
    float FadeOut(int id, float time, std::function<void()> onCompleteAction = {});
    // Uncovers the screen likewise; applying the preset keeps the colour the
    // screen was covered with.
    float FadeIn(int id, float time, std::function<void()> onCompleteAction = {});
    // Applies preset `id` (clamped to 0 when out of range) to the kit; its
    // fade colour only with `setTransitionColor`.
    void SetTransitionShader(int id, bool setTransitionColor);

    // Reads every preset of PRESET_FOLDER, in file-name order, into
    // transitionPresets. A preset that cannot be read keeps its place (as a
    // plain black fade) so the indices of the others hold.
    void LoadPresets();

    orin::transition::TransitionKit& kit() const;

protected:
    void Awake() override;

private:
    void ApplyLayer(int presetIndex, int layer, const TransitionPresetData& preset);
    void UsePlainFade();
};

}  // namespace vela
