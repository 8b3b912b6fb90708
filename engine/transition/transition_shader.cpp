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

// The centre of pixel `i` of `count` in 0..1.
float Centre(int i, int count) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(count); }

// Where each of `cells` cells across `pixels` pixels begins, by the cell each
// pixel's centre lies in; cells + 1 entries, the last one `pixels`.
std::vector<int> CellStarts(int cells, int pixels) {
    std::vector<int> starts(static_cast<std::size_t>(cells) + 1, pixels);
    starts[0] = 0;
    int x = 0;
    for (int c = 1; c < cells; ++c) {
        // Close to where the cell's edge falls; then stepped to the first
        // pixel the cell takes.
        x = std::max(x, static_cast<int>(std::ceil(static_cast<float>(c) * static_cast<float>(pixels) /
                                                    static_cast<float>(cells) - 0.5f)) - 1);
        while (x > 0 && CellOf(Centre(x - 1, pixels), cells) >= c) --x;
        while (x < pixels && CellOf(Centre(x, pixels), cells) < c) ++x;
        starts[static_cast<std::size_t>(c)] = x;
    }
    return starts;
}

// Rows of a column band covered alike, as parts: `covered(y)` for each row.
template <class Covered>
void CoveredRows(int x0, int x1, int height, Covered covered, std::vector<CoverRect>& out) {
    if (x0 >= x1) return;
    int y = 0;
    while (y < height) {
        while (y < height && !covered(y)) ++y;
        const int from = y;
        while (y < height && covered(y)) ++y;
        if (y > from) out.push_back({x0, from, x1, y, 1.0f});
    }
}

PointKey NoKey(const ShaderParameters&, float, float, Vec2) { return {}; }
float FadeCoverage(const ShaderParameters&, PointKey, float t) { return t; }
void FadeRegions(const ShaderParameters&, float t, Vec2, int width, int height, std::vector<CoverRect>& out) {
    out.push_back({0, 0, width, height, t});
}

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
void DissolveRegions(const ShaderParameters& p, float t, Vec2 screenSize, int width, int height,
                     std::vector<CoverRect>& out) {
    const int columns = p.gridSize > 0 ? p.gridSize : 64;
    const int rows = RowsFor(columns, screenSize);
    const std::vector<int> xs = CellStarts(columns, width);
    const std::vector<int> ys = CellStarts(rows, height);
    for (int y = 0; y < rows; ++y) {
        const int y0 = ys[static_cast<std::size_t>(y)];
        const int y1 = ys[static_cast<std::size_t>(y) + 1];
        if (y0 >= y1) continue;
        for (int x = 0; x < columns; ++x) {
            const int x0 = xs[static_cast<std::size_t>(x)];
            const int x1 = xs[static_cast<std::size_t>(x) + 1];
            if (x0 >= x1) continue;
            const float c = Clamp01(DissolveCoverage(p, {CellNoise(x, y), 0.0f}, t));
            if (c > 0.0f) out.push_back({x0, y0, x1, y1, c});
        }
    }
}

// `numberOfBlinds` horizontal slats, each closing from its top edge down.
PointKey BlindsKey(const ShaderParameters& p, float, float v, Vec2) {
    const int blinds = std::max(p.numberOfBlinds, 1);
    return {Fraction(v * static_cast<float>(blinds)), 0.0f};
}
float BlindsCoverage(const ShaderParameters&, PointKey key, float t) { return key.a < t ? 1.0f : 0.0f; }
void BlindsRegions(const ShaderParameters& p, float t, Vec2 screenSize, int width, int height,
                   std::vector<CoverRect>& out) {
    CoveredRows(0, width, height, [&](int y) {
        return BlindsCoverage(p, BlindsKey(p, 0.0f, Centre(y, height), screenSize), t) > 0.0f;
    }, out);
}

// `squares` cells across, each growing from its centre; `spread` (0..1)
// staggers them from the top-left corner to the bottom-right.
float SquareDistance(float u, int cells, int cell) {
    const float f = u * static_cast<float>(cells);
    return std::fabs(f - static_cast<float>(cell) - 0.5f);
}
PointKey SquaresKey(const ShaderParameters& p, float u, float v, Vec2 screenSize) {
    const int columns = std::max(p.squares, 1);
    const int rows = RowsFor(columns, screenSize);
    const int cx = CellOf(u, columns);
    const int cy = CellOf(v, rows);
    const float du = SquareDistance(u, columns, cx);
    const float dv = SquareDistance(v, rows, cy);
    const int span = columns + rows - 2;
    const float order = span > 0 ? static_cast<float>(cx + cy) / static_cast<float>(span) : 0.0f;
    return {std::max(du, dv) * 2.0f, order};   // 0 at the centre, 1 on the edge; the cell's turn
}
float SquaresCoverage(const ShaderParameters& p, PointKey key, float t) {
    const float stagger = std::clamp(p.spread, 0.0f, 0.95f);
    const float local = Clamp01((t - stagger * key.b) / (1.0f - stagger));
    return key.a < local ? 1.0f : 0.0f;
}
void SquaresRegions(const ShaderParameters& p, float t, Vec2 screenSize, int width, int height,
                    std::vector<CoverRect>& out) {
    const int columns = std::max(p.squares, 1);
    const int rows = RowsFor(columns, screenSize);
    const int span = columns + rows - 2;
    const std::vector<int> xs = CellStarts(columns, width);
    const std::vector<int> ys = CellStarts(rows, height);
    // A point is covered when both its distances from the cell's centre are
    // (the key is the larger of the two): the covered pixels of a cell are
    // the columns near enough times the rows near enough.
    const float stagger = std::clamp(p.spread, 0.0f, 0.95f);
    auto nearEnough = [&](int from, int to, int pixels, int cells, int cell, float order, int& first, int& last) {
        auto covered = [&](int i) {
            return SquaresCoverage(p, {SquareDistance(Centre(i, pixels), cells, cell) * 2.0f, order}, t) > 0.0f;
        };
        // The covered pixels are one run around the centre: found from where
        // the square's edges fall, stepped onto the first and last pixel the
        // shader itself covers.
        const float local = Clamp01((t - stagger * order) / (1.0f - stagger));
        if (from >= to || !(local > 0.0f)) {
            first = to;
            last = from;
            return;
        }
        const float scale = static_cast<float>(pixels) / static_cast<float>(cells);
        const float centre = (static_cast<float>(cell) + 0.5f) * scale - 0.5f;
        const int middle = std::clamp(static_cast<int>(std::lround(centre)), from, to - 1);
        first = std::clamp(static_cast<int>(std::ceil(centre - 0.5f * local * scale)), from, middle);
        last = std::clamp(static_cast<int>(std::floor(centre + 0.5f * local * scale)) + 1, middle + 1, to);
        while (first > from && covered(first - 1)) --first;
        while (first < last && !covered(first)) ++first;
        while (last < to && covered(last)) ++last;
        while (last > first && !covered(last - 1)) --last;
        if (first < last) return;
        // A square of a pixel or less: looked for pixel by pixel.
        first = to;
        last = from;
        for (int i = from; i < to; ++i) {
            if (!covered(i)) continue;
            first = std::min(first, i);
            last = i + 1;
        }
    };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const float order = span > 0 ? static_cast<float>(x + y) / static_cast<float>(span) : 0.0f;
            int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            nearEnough(xs[static_cast<std::size_t>(x)], xs[static_cast<std::size_t>(x) + 1], width, columns, x, order, x0, x1);
            if (x0 >= x1) continue;
            nearEnough(ys[static_cast<std::size_t>(y)], ys[static_cast<std::size_t>(y) + 1], height, rows, y, order, y0, y1);
            if (y0 < y1) out.push_back({x0, y0, x1, y1, 1.0f});
        }
    }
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
void StripesRegions(const ShaderParameters& p, float t, Vec2 screenSize, int width, int height,
                    std::vector<CoverRect>& out) {
    const int stripes = std::max(p.numberOfStripes, 1);
    const std::vector<int> xs = CellStarts(stripes, width);
    for (int i = 0; i < stripes; ++i) {
        const int x0 = xs[static_cast<std::size_t>(i)];
        const int x1 = xs[static_cast<std::size_t>(i) + 1];
        if (x0 >= x1) continue;
        const float u = Centre(x0, width);
        CoveredRows(x0, x1, height, [&](int y) {
            return StripesCoverage(p, StripesKey(p, u, Centre(y, height), screenSize), t) > 0.0f;
        }, out);
    }
}

std::size_t Param(std::string_view name) { return *FindShaderParameter(name); }

const std::array<std::size_t, 2> kDissolveUses = {Param("gridSize"), Param("spread")};
const std::array<std::size_t, 1> kBlindsUses = {Param("numberOfBlinds")};
const std::array<std::size_t, 2> kSquaresUses = {Param("spread"), Param("squares")};
const std::array<std::size_t, 1> kStripesUses = {Param("numberOfStripes")};

const std::array<TransitionShader, 5> kShaders = {{
    {"Fade", {}, &NoKey, &FadeCoverage, &FadeRegions},
    {"Dissolve", kDissolveUses, &DissolveKey, &DissolveCoverage, &DissolveRegions},
    {"Blinds", kBlindsUses, &BlindsKey, &BlindsCoverage, &BlindsRegions},
    {"Squares", kSquaresUses, &SquaresKey, &SquaresCoverage, &SquaresRegions},
    {"Stripes", kStripesUses, &StripesKey, &StripesCoverage, &StripesRegions},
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

void TransitionShader::Regions(const ShaderParameters& p, float progress, Vec2 screenSize, int width, int height,
                               std::vector<CoverRect>& out) const {
    if (!(progress > 0.0f) || width <= 0 || height <= 0) return;
    if (progress >= 1.0f) {
        out.push_back({0, 0, width, height, 1.0f});
        return;
    }
    regions(p, progress, screenSize, width, height, out);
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
