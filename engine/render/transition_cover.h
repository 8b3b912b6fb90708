#pragma once
// The transition kit's cover as a picture the renderer lays over the canvas:
// one colour when every layer covers the screen evenly (the plain fade),
// otherwise a grid of cells sampled from the kit's coverage, stretched over
// the canvas without smoothing so the shaders' edges stay hard. Rebuilt by
// the renderer each frame the cover is visible; owns its pixels.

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

class TransitionCover {
public:
    // Cells are four target pixels square, up to this many across and down:
    // each is one coverage sample per frame of a fade, and the kit's shaders
    // have no edges finer than that.
    static constexpr int kCellPixels = 4;
    static constexpr int kMaxColumns = 180;
    static constexpr int kMaxRows = 320;

    // Samples the kit for a canvas covering `area` pixels. Nothing is visible
    // without a kit, at progress 0 or with no layer material.
    void Build(const transition::TransitionKit* kit, PixelRect area);

    bool visible() const { return m_visible; }
    // Even cover: no cells, the whole canvas in uniformColor().
    bool uniform() const { return m_uniform; }
    Color uniformColor() const { return m_uniformColor; }
    CoverBlend blend() const { return m_blend; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // RGBA8 cells, rows top to bottom; empty when uniform.
    const std::vector<std::uint8_t>& cells() const { return m_cells; }

private:
    bool m_visible = false;
    bool m_uniform = false;
    Color m_uniformColor;
    CoverBlend m_blend = CoverBlend::Blend;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::uint8_t> m_cells;

    // The layers' keys of every cell centre, kept while the layers, their
    // parameters, the screen and the grid stay the same (a whole fade): a
    // frame then only compares each key with the progress.
    struct Layer {
        const transition::TransitionShader* shader = nullptr;
        transition::ShaderParameters parameters;
        std::vector<transition::PointKey> keys;
    };
    std::array<Layer, 3> m_layers;
    Vec2 m_keyedScreen;
    int m_keyedColumns = 0;
    int m_keyedRows = 0;
    std::vector<float> m_coverage;
};

}  // namespace orin::render
