#include "engine/transition/transition_shader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace orin::transition {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A cell index of a coordinate in 0..1 split into `count` cells; the far
// edge belongs to the last cell.
int CellOf(float x, int count) {
    const int cell = static_cast<int>(std::floor(x * static_cast<float>(count)));
    return std::clamp(cell, 0, count - 1);
}

float Fraction(float x) { return x - std::floor(x); }

// A fixed pseudo-random value in [0, 1) per cell, the same on every frame and
// every machine, so a dissolve eats the screen in one stable order.
float CellNoise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Rows of square cells for `columns` across the screen.
int RowsFor(int columns, Vec2 screenSize) {
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return columns;
    const float rows = std::round(static_cast<float>(columns) * screenSize.y / screenSize.x);
    return std::max(1, static_cast<int>(rows));
}

PointKey NoKey(const ShaderParameters&, float, float, Vec2) { return {}; }
float FadeCoverage(const ShaderParameters&, PointKey, float t) { return t; }

// Cells of `gridSize` across the screen go one by one in noise order; `spread`
// softens each cell's edge over that share of the fade.
PointKey DissolveKey(const ShaderParameters& p, float u, float v, Vec2 screenSize) {
    const int columns = p.gridSize > 0 ? p.gridSize : 64;
    const int rows = RowsFor(columns, screenSize);
    return {CellNoise(CellOf(u, columns), CellOf(v, rows)), 0.0f};
}
float DissolveCoverage(const ShaderParameters& p, PointKey key, float t) {
    const float n = key.a;
    const float s = std::max(p.spread, 0.0f);
    if (s <= 0.0f) return n < t ? 1.0f : 0.0f;
    return Clamp01((t * (1.0f + s) - n) / s);
}

// `numberOfBlinds` horizontal slats, each closing from its top edge down.
PointKey BlindsKey(const ShaderParameters& p, float, float v, Vec2) {
    const int blinds = std::max(p.numberOfBlinds, 1);
    return {Fraction(v * static_cast<float>(blinds)), 0.0f};
}
float BlindsCoverage(const ShaderParameters&, PointKey key, float t) { return key.a < t ? 1.0f : 0.0f; }

// `squares` cells across, each growing from its centre; `spread` (0..1)
// staggers them from the top-left corner to the bottom-right.
PointKey SquaresKey(const ShaderParameters& p, float u, float v, Vec2 screenSize) {
    const int columns = std::max(p.squares, 1);
    const int rows = RowsFor(columns, screenSize);
    const float fu = u * static_cast<float>(columns);
    const float fv = v * static_cast<float>(rows);
    const int cx = CellOf(u, columns);
    const int cy = CellOf(v, rows);
    const float du = std::fabs(fu - static_cast<float>(cx) - 0.5f);
    const float dv = std::fabs(fv - static_cast<float>(cy) - 0.5f);
    const int span = columns + rows - 2;
    const float order = span > 0 ? static_cast<float>(cx + cy) / static_cast<float>(span) : 0.0f;
    return {std::max(du, dv) * 2.0f, order};   // 0 at the centre, 1 on the edge; the cell's turn
}
float SquaresCoverage(const ShaderParameters& p, PointKey key, float t) {
    const float stagger = std::clamp(p.spread, 0.0f, 0.95f);
    const float local = Clamp01((t - stagger * key.b) / (1.0f - stagger));
    return key.a < local ? 1.0f : 0.0f;
}

// `numberOfStripes` vertical stripes sliding in, the even ones from the top,
// the odd ones from the bottom.
PointKey StripesKey(const ShaderParameters& p, float u, float v, Vec2) {
    const int stripes = std::max(p.numberOfStripes, 1);
    if (CellOf(u, stripes) % 2 == 0) return {v, 0.0f};
    return {1.0f - v, 1.0f};
}
float StripesCoverage(const ShaderParameters&, PointKey key, float t) {
    if (key.b == 0.0f) return key.a < t ? 1.0f : 0.0f;
    return key.a <= t ? 1.0f : 0.0f;
}

std::size_t Param(std::string_view name) { return *FindShaderParameter(name); }

const std::array<std::size_t, 2> kDissolveUses = {Param("gridSize"), Param("spread")};
const std::array<std::size_t, 1> kBlindsUses = {Param("numberOfBlinds")};
const std::array<std::size_t, 2> kSquaresUses = {Param("spread"), Param("squares")};
const std::array<std::size_t, 1> kStripesUses = {Param("numberOfStripes")};

const std::array<TransitionShader, 5> kShaders = {{
    {"Fade", {}, &NoKey, &FadeCoverage},
    {"Dissolve", kDissolveUses, &DissolveKey, &DissolveCoverage},
    {"Blinds", kBlindsUses, &BlindsKey, &BlindsCoverage},
    {"Squares", kSquaresUses, &SquaresKey, &SquaresCoverage},
    {"Stripes", kStripesUses, &StripesKey, &StripesCoverage},
}};

}  // namespace

bool TransitionShader::Uses(std::size_t parameter) const {
    return std::find(usedParameters.begin(), usedParameters.end(), parameter) != usedParameters.end();
}

float TransitionShader::Coverage(const ShaderParameters& p, float u, float v, float progress, Vec2 screenSize) const {
    if (!(progress > 0.0f)) return 0.0f;
    if (progress >= 1.0f) return 1.0f;
    return CoverageOf(p, Prepare(p, u, v, screenSize), progress);
}

PointKey TransitionShader::Prepare(const ShaderParameters& p, float u, float v, Vec2 screenSize) const {
    return prepare(p, Clamp01(u), Clamp01(v), screenSize);
}

float TransitionShader::CoverageOf(const ShaderParameters& p, PointKey key, float progress) const {
    if (!(progress > 0.0f)) return 0.0f;
    if (progress >= 1.0f) return 1.0f;
    return Clamp01(evaluate(p, key, progress));
}

std::span<const TransitionShader> TransitionShaderList() { return kShaders; }

const TransitionShader* FindTransitionShader(std::string_view name) {
    for (const TransitionShader& s : kShaders) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const TransitionShader* TransitionShaderAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kShaders.size()) return nullptr;
    return &kShaders[static_cast<std::size_t>(index)];
}

}  // namespace orin::transition
