#pragma once
// The transition kit's cover as the renderer lays it over the canvas: one
// colour when every layer covers the screen evenly (the plain fade),
// otherwise the parts of the target each covered evenly, as rects of whole
// pixels that do not overlap. Each pixel shows the kit's coverage at its
// centre, so the shaders' edges fall on the right pixel at any size of the
// target. Worked out again only when the fade, its layers or the
// target changed since the last frame; owns its rects.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/canvas_viewport.h"
#include "engine/transition/shader_parameters.h"
#include "engine/transition/transition_shader.h"

namespace orin::transition {
class TransitionKit;
}

namespace orin::render {

enum class CoverBlend : int {
    Blend = 0,     // alpha blended over the picture (the fade colour)
    Multiply = 1,  // the picture times the cover's colour (a tint)
};

// One evenly covered part of the target and its colour (RGBA8).
struct CoverRun {
    PixelRect rect;
    std::array<std::uint8_t, 4> rgba{};

    bool operator==(const CoverRun&) const = default;
};

class TransitionCover {
public:
    // Works the cover out for a canvas covering `area` pixels. Nothing is
    // visible without a kit, at progress 0 or with no layer material.
    void Build(const transition::TransitionKit* kit, PixelRect area);

    bool visible() const { return m_visible; }
    // Even cover: no runs, the whole canvas in uniformColor().
    bool uniform() const { return m_uniform; }
    Color uniformColor() const { return m_uniformColor; }
    CoverBlend blend() const { return m_blend; }
    // The covered parts, in order of their top edges; empty when uniform.
    // What they leave of the area is uncovered.
    const std::vector<CoverRun>& runs() const { return m_runs; }
    // The colour a pixel of the target is covered with ({0, 0, 0, 0} where
    // nothing covers it, or the uniform colour): for checks and tests.
    std::array<std::uint8_t, 4> ColorAt(int x, int y) const;

private:
    using Part = transition::CoverRect;
    struct Span {
        int x0, x1;
        float coverage;
    };
    void Compose(PixelRect area, Color fade);
    // The spans of the band the active parts cover, left to right.
    void BandSpans();

    bool m_visible = false;
    bool m_uniform = false;
    Color m_uniformColor;
    CoverBlend m_blend = CoverBlend::Blend;
    PixelRect m_area;
    std::vector<CoverRun> m_runs;

    // What the runs were worked out from: a frame that changes none of it
    // (a fade between its steps, a paused one) keeps them.
    struct Inputs {
        std::array<const transition::TransitionShader*, 3> shaders{};
        std::array<transition::ShaderParameters, 3> parameters{};
        float progress = -1.0f;
        Vec2 screen;
        Color fade;
        CoverBlend blend = CoverBlend::Blend;
        PixelRect area;
        bool operator==(const Inputs&) const = default;
    };
    Inputs m_inputs;
    bool m_haveInputs = false;

    // Scratch kept between frames.
    std::vector<Part> m_parts;
    std::vector<int> m_breaks;
    std::vector<const Part*> m_active;
    std::vector<int> m_edges;
    std::vector<float> m_spanCoverage;
    std::vector<Span> m_spans;
    std::vector<std::size_t> m_open;      // runs ending at the band's top, left to right
    std::vector<std::size_t> m_nextOpen;
};

}  // namespace orin::render
