#include "engine/render/transition_cover.h"

#include <algorithm>
#include <cmath>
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
    if (!kit || !kit->IsVisible() || area.empty()) {
        m_visible = false;
        m_uniform = false;
        m_runs.clear();
        m_haveInputs = false;
        return;
    }

    Inputs inputs;
    bool anyLayer = false;
    bool even = true;
    static_assert(transition::TransitionKit::kLayers == std::tuple_size_v<decltype(inputs.shaders)>);
    for (int layer = 0; layer < transition::TransitionKit::kLayers; ++layer) {
        const transition::TransitionShader* shader = kit->LayerShader(layer);
        inputs.shaders[static_cast<std::size_t>(layer)] = shader;
        if (!shader) continue;
        inputs.parameters[static_cast<std::size_t>(layer)] = kit->LayerParameters(layer);
        anyLayer = true;
        // The plain fade covers every point alike.
        if (shader->name != "Fade") even = false;
    }
    inputs.progress = kit->progress();
    inputs.screen = kit->screenSize();
    inputs.fade = kit->fadeColor();
    inputs.blend = kit->fadeType() == transition::FadeType::Tint ? CoverBlend::Multiply : CoverBlend::Blend;
    inputs.area = area;
    if (m_haveInputs && inputs == m_inputs) return;
    m_inputs = inputs;
    m_haveInputs = true;

    m_visible = false;
    m_uniform = false;
    m_runs.clear();
    m_area = area;
    m_blend = inputs.blend;
    if (!anyLayer) return;
    if (even) {
        const float coverage = kit->CoverageAt(0.5f, 0.5f);
        if (!(coverage > 0.0f)) return;
        m_visible = true;
        m_uniform = true;
        m_uniformColor = CoverColor(inputs.fade, m_blend, coverage);
        return;
    }

    // Each layer's evenly covered parts, in pixels of the area.
    m_parts.clear();
    for (std::size_t layer = 0; layer < inputs.shaders.size(); ++layer) {
        const transition::TransitionShader* shader = inputs.shaders[layer];
        if (shader) shader->Regions(inputs.parameters[layer], inputs.progress, inputs.screen, area.width, area.height, m_parts);
    }
    std::erase_if(m_parts, [](const Part& p) { return p.x0 >= p.x1 || p.y0 >= p.y1 || !(p.coverage > 0.0f); });
    Compose(area, inputs.fade);
    m_visible = !m_runs.empty();
}

void TransitionCover::Compose(PixelRect area, Color fade) {
    // Bands of rows between the parts' top and bottom edges: within one band
    // the same parts cover every row, so a band is one row of spans. Where
    // layers overlap, the most any of them covers counts, as the kit's
    // CoverageAt answers.
    m_breaks.clear();
    for (const Part& p : m_parts) {
        m_breaks.push_back(p.y0);
        m_breaks.push_back(p.y1);
    }
    std::sort(m_breaks.begin(), m_breaks.end());
    m_breaks.erase(std::unique(m_breaks.begin(), m_breaks.end()), m_breaks.end());
    std::sort(m_parts.begin(), m_parts.end(), [](const Part& a, const Part& b) { return a.y0 < b.y0; });

    // Most parts are wholly covered or not: the colour of the last coverage
    // seen is kept rather than worked out again.
    float lastCoverage = -1.0f;
    std::array<std::uint8_t, 4> lastColor{};
    auto colorOf = [&](float coverage) {
        if (coverage != lastCoverage) {
            lastCoverage = coverage;
            const Color c = CoverColor(fade, m_blend, coverage);
            lastColor = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
        }
        return lastColor;
    };
    const bool multiply = m_blend == CoverBlend::Multiply;
    auto invisible = [&](const std::array<std::uint8_t, 4>& c) {
        return multiply ? (c[0] == 255 && c[1] == 255 && c[2] == 255) : c[3] == 0;
    };

    m_active.clear();
    m_open.clear();
    std::size_t next = 0;
    for (std::size_t b = 0; b + 1 < m_breaks.size(); ++b) {
        const int y = m_breaks[b];
        const int yEnd = m_breaks[b + 1];
        // The parts over this band, kept in order of their left edges.
        std::erase_if(m_active, [y](const Part* p) { return p->y1 <= y; });
        for (; next < m_parts.size() && m_parts[next].y0 <= y; ++next) {
            const Part* part = &m_parts[next];
            m_active.insert(std::upper_bound(m_active.begin(), m_active.end(), part,
                                             [](const Part* a, const Part* p) { return a->x0 < p->x0; }),
                            part);
        }
        BandSpans();

        // Spans as runs. A run just above with the same place and colour
        // grows down instead: a cell or a square is one rect however many
        // bands its neighbours' edges cut it into.
        m_nextOpen.clear();
        std::size_t above = 0;
        for (const Span& span : m_spans) {
            const std::array<std::uint8_t, 4> color = colorOf(span.coverage);
            if (invisible(color)) continue;
            while (above < m_open.size() && m_runs[m_open[above]].rect.x < area.x + span.x0) ++above;
            if (above < m_open.size()) {
                CoverRun& run = m_runs[m_open[above]];
                if (run.rect.x == area.x + span.x0 && run.rect.width == span.x1 - span.x0 && run.rgba == color &&
                    run.rect.bottom() == area.y + y) {
                    run.rect.height += yEnd - y;
                    m_nextOpen.push_back(m_open[above]);
                    continue;
                }
            }
            m_nextOpen.push_back(m_runs.size());
            m_runs.push_back({{area.x + span.x0, area.y + y, span.x1 - span.x0, yEnd - y}, color});
        }
        std::swap(m_open, m_nextOpen);
    }
}

void TransitionCover::BandSpans() {
    // Between every two neighbouring edges of the band's parts, the most any
    // of them covers; neighbours of one coverage joined.
    m_spans.clear();
    if (m_active.empty()) return;
    const float coverage = m_active.front()->coverage;
    const bool even = std::all_of(m_active.begin(), m_active.end(), [&](const Part* p) { return p->coverage == coverage; });
    if (even) {
        // All cover alike (most often wholly): their union, left to right.
        for (const Part* p : m_active) {
            if (!m_spans.empty() && p->x0 <= m_spans.back().x1) {
                m_spans.back().x1 = std::max(m_spans.back().x1, p->x1);
            } else {
                m_spans.push_back({p->x0, p->x1, coverage});
            }
        }
        return;
    }
    m_edges.clear();
    for (const Part* p : m_active) {
        m_edges.push_back(p->x0);
        m_edges.push_back(p->x1);
    }
    std::sort(m_edges.begin(), m_edges.end());
    m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
    m_spanCoverage.assign(m_edges.size() - 1, 0.0f);
    for (const Part* p : m_active) {
        auto k = static_cast<std::size_t>(std::lower_bound(m_edges.begin(), m_edges.end(), p->x0) - m_edges.begin());
        for (; m_edges[k] < p->x1; ++k) m_spanCoverage[k] = std::max(m_spanCoverage[k], p->coverage);
    }
    for (std::size_t k = 0; k < m_spanCoverage.size();) {
        const float c = m_spanCoverage[k];
        std::size_t end = k + 1;
        while (end < m_spanCoverage.size() && m_spanCoverage[end] == c) ++end;
        if (c > 0.0f) m_spans.push_back({m_edges[k], m_edges[end], c});
        k = end;
    }
}

std::array<std::uint8_t, 4> TransitionCover::ColorAt(int x, int y) const {
    if (!m_visible) return {0, 0, 0, 0};
    if (m_uniform) {
        return {Byte(m_uniformColor.r), Byte(m_uniformColor.g), Byte(m_uniformColor.b), Byte(m_uniformColor.a)};
    }
    for (const CoverRun& run : m_runs) {
        if (x >= run.rect.x && x < run.rect.right() && y >= run.rect.y && y < run.rect.bottom()) return run.rgba;
    }
    return {0, 0, 0, 0};
}

}  // namespace orin::render
