#include "engine/render/transition_cover.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "engine/transition/transition_kit.h"

namespace orin::render {
namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// What one covered share looks like: for a blend, the fade colour with its
// alpha scaled; for a multiply, white turning into the fade colour (white
// leaves the picture as it is).
Color CoverColor(Color fade, CoverBlend blend, float coverage) {
    if (blend == CoverBlend::Blend) return {fade.r, fade.g, fade.b, fade.a * coverage};
    const float t = coverage * fade.a;
    return {1.0f + (fade.r - 1.0f) * t, 1.0f + (fade.g - 1.0f) * t, 1.0f + (fade.b - 1.0f) * t, 1.0f};
}

}  // namespace

void TransitionCover::Build(const transition::TransitionKit* kit, PixelRect area) {
    m_visible = false;
    m_uniform = false;
    m_columns = 0;
    m_rows = 0;
    m_cells.clear();
    if (!kit || !kit->IsVisible() || area.empty()) return;

    bool anyLayer = false;
    bool even = true;
    for (int layer = 0; layer < transition::TransitionKit::kLayers; ++layer) {
        const transition::TransitionShader* shader = kit->LayerShader(layer);
        if (!shader) continue;
        anyLayer = true;
        // The plain fade covers every point alike.
        if (shader->name != "Fade") even = false;
    }
    if (!anyLayer) return;

    m_blend = kit->fadeType() == transition::FadeType::Tint ? CoverBlend::Multiply : CoverBlend::Blend;
    const Color fade = kit->fadeColor();
    if (even) {
        const float coverage = kit->CoverageAt(0.5f, 0.5f);
        if (!(coverage > 0.0f)) return;
        m_visible = true;
        m_uniform = true;
        m_uniformColor = CoverColor(fade, m_blend, coverage);
        return;
    }

    m_columns = std::clamp((area.width + kCellPixels - 1) / kCellPixels, 1, kMaxColumns);
    m_rows = std::clamp((area.height + kCellPixels - 1) / kCellPixels, 1, kMaxRows);
    const std::size_t count = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    static_assert(transition::TransitionKit::kLayers == std::tuple_size_v<decltype(m_layers)>);
    const bool sameGrid = m_keyedColumns == m_columns && m_keyedRows == m_rows && m_keyedScreen.x == kit->screenSize().x &&
                          m_keyedScreen.y == kit->screenSize().y;
    m_keyedColumns = m_columns;
    m_keyedRows = m_rows;
    m_keyedScreen = kit->screenSize();
    for (int index = 0; index < transition::TransitionKit::kLayers; ++index) {
        Layer& layer = m_layers[static_cast<std::size_t>(index)];
        const transition::TransitionShader* shader = kit->LayerShader(index);
        const transition::ShaderParameters& parameters = kit->LayerParameters(index);
        if (!shader) {
            layer.shader = nullptr;
            layer.keys.clear();
            continue;
        }
        if (sameGrid && layer.shader == shader && layer.parameters == parameters && layer.keys.size() == count) continue;
        layer.shader = shader;
        layer.parameters = parameters;
        layer.keys.resize(count);
        transition::PointKey* key = layer.keys.data();
        for (int y = 0; y < m_rows; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(m_rows);
            for (int x = 0; x < m_columns; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(m_columns);
                *key++ = shader->Prepare(parameters, u, v, m_keyedScreen);
            }
        }
    }

    // The most any layer covers each cell, as the kit's CoverageAt answers.
    const float progress = kit->progress();
    m_coverage.assign(count, 0.0f);
    for (const Layer& layer : m_layers) {
        if (!layer.shader) continue;
        for (std::size_t i = 0; i < count; ++i) {
            const float c = layer.shader->CoverageOf(layer.parameters, layer.keys[i], progress);
            if (c > m_coverage[i]) m_coverage[i] = c;
        }
    }
    m_cells.resize(count * 4);
    bool anything = false;
    std::uint8_t* out = m_cells.data();
    // Most cells are wholly covered or not: the colour of the last coverage
    // seen is kept rather than worked out again.
    float lastCoverage = -1.0f;
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        const float coverage = m_coverage[i];
        if (coverage != lastCoverage) {
            lastCoverage = coverage;
            anything = anything || coverage > 0.0f;
            const Color c = CoverColor(fade, m_blend, coverage);
            bytes[0] = Byte(c.r);
            bytes[1] = Byte(c.g);
            bytes[2] = Byte(c.b);
            bytes[3] = Byte(c.a);
        }
        std::memcpy(out, bytes, 4);
    }
    m_visible = anything;
}

}  // namespace orin::render
