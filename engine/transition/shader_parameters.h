#pragma once
// The 28 parameters a transition shader may read, one block per shader layer
// of the transition kit. A shader uses a few of them; the kit keeps the rest
// untouched, so a preset that switches shaders back and forth finds the values
// it left. The table gives name-based access for presets ("amount_0") and for
// the shaders' lists of what they use.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace orin::transition {

struct ShaderParameters {
    float amount = 0.0f;
    float amplitude = 0.0f;
    float amplitude1 = 0.0f;
    float amplitude2 = 0.0f;
    float dissolveRadius = 0.0f;
    float distance = 0.0f;
    float horizontalAmplitude = 0.0f;
    float horizontalMovement = 0.0f;
    float horizontalWavelength = 0.0f;
    float movement = 0.0f;
    float skewAmount = 0.0f;
    float spread = 0.0f;
    float turns = 0.0f;
    float verticalAmplitude = 0.0f;
    float verticalMovement = 0.0f;
    float verticalWavelength = 0.0f;
    float wavelength = 0.0f;
    float wavelength1 = 0.0f;
    float wavelength2 = 0.0f;
    int bounces = 0;
    int gridSize = 0;
    int horizontalCells = 0;
    int numberOfBlinds = 0;
    int numberOfSections = 0;
    int numberOfStripes = 0;
    int rectangles = 0;
    int squares = 0;
    int verticalCells = 0;

    bool operator==(const ShaderParameters&) const = default;

    // Value access through the table; an int parameter reads as a whole number.
    double Get(std::size_t index) const;
    // An int parameter takes the value rounded towards zero.
    void Set(std::size_t index, double value);
};

enum class ParameterKind : int {
    Float = 0,
    Int = 1,
};

struct ShaderParameterInfo {
    std::string_view name;
    ParameterKind kind;
    float ShaderParameters::*floatMember;  // null for an int parameter
    int ShaderParameters::*intMember;      // null for a float parameter
};

// The 28 parameters in their order: the floats, then the ints.
std::span<const ShaderParameterInfo> ShaderParameterTable();
inline constexpr std::size_t kShaderParameterCount = 28;
// The index of a parameter by its name.
std::optional<std::size_t> FindShaderParameter(std::string_view name);

}  // namespace orin::transition
