#include "engine/render/transition_cover.h"

#include <algorithm>
#include <cmath>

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
    m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) * 4);
    bool anything = false;
    std::uint8_t* out = m_cells.data();
    for (int y = 0; y < m_rows; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(m_rows);
        for (int x = 0; x < m_columns; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(m_columns);
            const float coverage = kit->CoverageAt(u, v);
            anything = anything || coverage > 0.0f;
            const Color c = CoverColor(fade, m_blend, coverage);
            out[0] = Byte(c.r);
            out[1] = Byte(c.g);
            out[2] = Byte(c.b);
            out[3] = Byte(c.a);
            out += 4;
        }
    }
    m_visible = anything;
}

}  // namespace orin::render
