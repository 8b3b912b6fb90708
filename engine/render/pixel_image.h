#pragma once
// A picture in memory: RGBA8 pixels, rows top to bottom. What a render target
// reads back for a screenshot and what PNG files are read into and written
// from. A plain value; copies copy the pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orin::render {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t Offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }
    const std::uint8_t* At(int x, int y) const { return rgba.data() + Offset(x, y); }
    std::uint8_t* At(int x, int y) { return rgba.data() + Offset(x, y); }
};

}  // namespace orin::render
