#pragma once
// One screen-transition preset: a settings asset of the resource folder
// "Transition Data/" (JSON) that TransitionComponent applies to the transition
// kit. It holds every parameter of all three shader layers, also those its
// shaders do not use, so a preset read and written again loses nothing.
//
//     { "transitionTime": 1.0, "fadeType": 0,
//       "fadeColor": { "r": 0, "g": 0, "b": 0, "a": 1 },
//       "useShader": [false, false], "selectedShaders": [2, 0, 0],
//       "numberOfBlinds_0": 12, "amount_0": 0.0, ..., "verticalCells_2": 0 }
//
// A parameter's key is its name with the layer as suffix ("squares_2").

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/transition/shader_parameters.h"
#include "engine/transition/transition_kit.h"

namespace vela {

class TransitionPresetData {
public:
    static constexpr int LAYER_COUNT = 3;

    float transitionTime = 1.0f;  // seconds; every fade overrides it with its own
    orin::transition::FadeType fadeType = orin::transition::FadeType::Color;
    orin::Color fadeColor = orin::Color::Black();
    std::array<bool, 2> useShader{};       // layers 1 and 2 drawn; layer 0 always is
    std::array<int, 3> selectedShaders{};  // per layer, an index into the kit's shader list
    // The parameters of layers 0, 1 and 2 ("amount_0" is shaderParameters[0].amount).
    std::array<orin::transition::ShaderParameters, LAYER_COUNT> shaderParameters{};

    // A parameter by its suffixed key; nullopt for a key that names none.
    std::optional<double> GetParameter(std::string_view key) const;
    bool SetParameter(std::string_view key, double value);

    // Reads a preset. Fields that are absent keep their defaults; a field of
    // the wrong type or an unknown key is listed in `errors` (naming `source`
    // and the key) and left at its default, so one bad value costs only itself.
    static TransitionPresetData Parse(std::string_view json, std::string_view source,
                                      std::vector<std::string>& errors);
    // Every field, in the order above, then the parameters layer by layer.
    std::string ToJson() const;

    bool operator==(const TransitionPresetData&) const = default;

private:
    struct ParameterKey {
        std::size_t layer;
        std::size_t index;  // into orin::transition::ShaderParameterTable()
    };
    static std::optional<ParameterKey> SplitKey(std::string_view key);
};

}  // namespace vela
