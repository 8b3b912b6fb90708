#pragma once
// The transition kit's shaders: each names the parameters it reads and
// answers how much of the screen it covers at a point for a progress of the
// fade. The list is fixed; presets pick shaders by their index in it. The
// renderer draws the cover from these answers and tests read them headless.
//
// Points are normalised screen coordinates: u from the left edge (0) to the
// right (1), v from the top (0) to the bottom (1). Progress 0 is an uncovered
// screen and 1 a covered one; every shader covers nothing at 0, everything
// at 1, and never uncovers a point while progress grows.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/transition/shader_parameters.h"

namespace orin::transition {

// What a shader knows of one point before the progress is known: the point's
// cell noise, its place in its slat or square. Worked out once per point for
// a whole fade, so a frame only compares it with the progress.
struct PointKey {
    float a = 0.0f;
    float b = 0.0f;
};

// Whole pixels of a width x height grid a shader covers evenly at one
// progress: every pixel with x0 <= x < x1 and y0 <= y < y1 (x from the left,
// y from the top) is covered by `coverage` (above 0). A pixel's point is its
// centre: u = (x + 0.5) / width, v = (y + 0.5) / height.
struct CoverRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    float coverage = 0.0f;
};

struct TransitionShader {
    // The key of the point (u, v), both in 0..1.
    using PrepareFn = PointKey (*)(const ShaderParameters& p, float u, float v, Vec2 screenSize);
    // The coverage of a point of that key at progress t (0 < t < 1), 0..1.
    using EvaluateFn = float (*)(const ShaderParameters& p, PointKey key, float t);
    // Every covered part of a width x height grid at progress t (0 < t < 1),
    // appended to `out`; the parts do not overlap, and what they leave is
    // uncovered.
    using RegionsFn = void (*)(const ShaderParameters& p, float t, Vec2 screenSize, int width, int height,
                               std::vector<CoverRect>& out);

    std::string_view name;
    std::span<const std::size_t> usedParameters;  // indices into ShaderParameterTable()
    PrepareFn prepare;
    EvaluateFn evaluate;
    RegionsFn regions;

    bool Uses(std::size_t parameter) const;
    // 0..1; `screenSize` keeps cells square on a screen that is not.
    float Coverage(const ShaderParameters& p, float u, float v, float progress, Vec2 screenSize) const;
    // The same in two steps: the key of a point, and its coverage at a progress.
    PointKey Prepare(const ShaderParameters& p, float u, float v, Vec2 screenSize) const;
    float CoverageOf(const ShaderParameters& p, PointKey key, float progress) const;
    // The whole cover on a grid of width x height pixels at once, as the parts
    // it covers evenly (appended to `out`): exactly what Coverage answers at
    // every pixel's centre, so the shader's edges fall on the right pixel at
    // any size of the grid.
    void Regions(const ShaderParameters& p, float progress, Vec2 screenSize, int width, int height,
                 std::vector<CoverRect>& out) const;
};

// The kit's shader list, in index order: "Fade", "Dissolve", "Blinds",
// "Squares", "Stripes".
std::span<const TransitionShader> TransitionShaderList();
// nullptr when the list has no such shader.
const TransitionShader* FindTransitionShader(std::string_view name);
const TransitionShader* TransitionShaderAt(int index);

}  // namespace orin::transition
