/*
 * Reaches the shader parameters by index or name through one constant table, whose rows pair a
 * name with a member pointer and the kind that tells which of the two pointers is set.
 * FindShaderParameter turns a name into an index; Get and Set apply that row's pointer to the
 * object they are called on. Values travel as double, which holds every float and every 32-bit int
 * exactly.
 */
#include "engine/transition/shader_parameters.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/assert.h"

namespace orin::transition {

namespace {

using P = ShaderParameters;

constexpr ShaderParameterInfo F(std::string_view name, float P::*member) {
    return {name, ParameterKind::Float, member, nullptr};
}
constexpr ShaderParameterInfo I(std::string_view name, int P::*member) {
    return {name, ParameterKind::Int, nullptr, member};
}

// A row's position is the index used everywhere else. A row too many does not compile, but one too
// few does, and leaves a last row with an empty name and null pointers.
constexpr std::array<ShaderParameterInfo, kShaderParameterCount> kTable = {{
    F("amount", &P::amount),
    F("amplitude", &P::amplitude),
    F("amplitude1", &P::amplitude1),
    F("amplitude2", &P::amplitude2),
    F("dissolveRadius", &P::dissolveRadius),
    F("distance", &P::distance),
    F("horizontalAmplitude", &P::horizontalAmplitude),
    F("horizontalMovement", &P::horizontalMovement),
    F("horizontalWavelength", &P::horizontalWavelength),
    F("movement", &P::movement),
    F("skewAmount", &P::skewAmount),
    F("spread", &P::spread),
    F("turns", &P::turns),
    F("verticalAmplitude", &P::verticalAmplitude),
    F("verticalMovement", &P::verticalMovement),
    F("verticalWavelength", &P::verticalWavelength),
    F("wavelength", &P::wavelength),
    F("wavelength1", &P::wavelength1),
    F("wavelength2", &P::wavelength2),
    I("bounces", &P::bounces),
    I("gridSize", &P::gridSize),
    I("horizontalCells", &P::horizontalCells),
    I("numberOfBlinds", &P::numberOfBlinds),
    I("numberOfSections", &P::numberOfSections),
    I("numberOfStripes", &P::numberOfStripes),
    I("rectangles", &P::rectangles),
    I("squares", &P::squares),
    I("verticalCells", &P::verticalCells),
}};

}  // namespace

std::span<const ShaderParameterInfo> ShaderParameterTable() { return kTable; }

// The match is exact and case-sensitive; an unknown name gives nullopt rather than an assertion.
std::optional<std::size_t> FindShaderParameter(std::string_view name) {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (kTable[i].name == name) return i;
    }
    return std::nullopt;
}

double ShaderParameters::Get(std::size_t index) const {
    ORIN_ASSERT(index < kTable.size(), "ShaderParameters::Get(): index out of range");
    const ShaderParameterInfo& info = kTable[index];
    return info.kind == ParameterKind::Float ? static_cast<double>(this->*info.floatMember)
                                             : static_cast<double>(this->*info.intMember);
}

void ShaderParameters::Set(std::size_t index, double value) {
    ORIN_ASSERT(index < kTable.size(), "ShaderParameters::Set(): index out of range");
    const ShaderParameterInfo& info = kTable[index];
    if (info.kind == ParameterKind::Float) {
        this->*info.floatMember = static_cast<float>(value);
        return;
    }
    // Out-of-range values saturate rather than overflow the conversion.
    constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
    // NaN becomes 0, because converting it to int is undefined. Otherwise -2.7 becomes -2, and 3e9
    // is held at 2147483647.
    const double whole = std::isnan(value) ? 0.0 : std::trunc(value);
    this->*info.intMember = static_cast<int>(whole < lo ? lo : (whole > hi ? hi : whole));
}

}  // namespace orin::transition
