/*
 * Makes textures from a PNG file or from pixels in memory and hands out their RGBA8 bytes. A file
 * texture starts with only its size; Pixels() decodes it on demand into mutable state,
 * TakePixels() empties that state so that a later Pixels() decodes again, and SetPixels() replaces
 * the file's picture for good. The width and height fixed at creation bind every later buffer to
 * width * height * 4 bytes.
 */
#include "engine/resources/texture.h"

#include <png.h>

#include <atomic>

#include "engine/core/assert.h"
#include "engine/core/report.h"

namespace orin {

namespace {
// Relaxed order is enough: only the uniqueness of the numbers matters, and no other data is
// published through the counter.
std::atomic<std::uint64_t> g_nextTextureId{1};
}  // namespace

Texture::Texture() : m_id(g_nextTextureId.fetch_add(1, std::memory_order_relaxed)) {}

std::shared_ptr<Texture> Texture::OpenPng(const std::filesystem::path& file, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return nullptr;
    }
    const png_uint_32 w = image.width;
    const png_uint_32 h = image.height;
    png_image_free(&image);
    // Checked before the casts to int below, so by then both sides are known to lie in 1 to
    // kMaxSide.
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxSide) || h > static_cast<png_uint_32>(kMaxSide)) {
        error = "PNG size " + std::to_string(w) + " x " + std::to_string(h) + " is outside 1.." +
                std::to_string(kMaxSide);
        return nullptr;
    }
    std::shared_ptr<Texture> texture(new Texture());
    texture->m_name = file.stem().string();
    texture->m_file = file;
    texture->m_width = static_cast<int>(w);
    texture->m_height = static_cast<int>(h);
    return texture;
}

std::shared_ptr<Texture> Texture::FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    ORIN_ASSERT(width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide,
                "Texture::FromPixels(): size out of range");
    ORIN_ASSERT(rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                "Texture::FromPixels(): pixel buffer does not match the size");
    std::shared_ptr<Texture> texture(new Texture());
    texture->m_name = std::move(name);
    texture->m_width = width;
    texture->m_height = height;
    texture->m_pixels = std::move(rgba);
    texture->m_decoded = true;
    return texture;
}

std::span<const std::uint8_t> Texture::Pixels() const {
    // A failed decode is remembered, so a bad file is not opened again at each call; SetPixels()
    // clears that mark. A texture without a file returns what it holds.
    if (m_decoded || m_decodeFailed || m_file.empty()) return m_pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_file(&image, m_file.c_str()) != 0;
    if (ok && (image.width != static_cast<png_uint_32>(m_width) || image.height != static_cast<png_uint_32>(m_height))) {
        ok = false;  // the file changed under us; its old size is what layout used
    }
    if (ok) {
        image.format = PNG_FORMAT_RGBA;
        // The format has to be set first, because the buffer size follows from it: 2 x 3 pixels
        // need 2 * 3 * 4 = 24 bytes. Decoding into a local buffer keeps a partly read image out of
        // m_pixels.
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
        if (ok) m_pixels = std::move(pixels);
    }
    if (!ok) {
        m_decodeFailed = true;
        ReportOnce("texture-decode:" + m_file.string(),
                   "Texture: cannot decode \"" + m_file.string() + "\": " + (image.message[0] ? image.message : "size changed"));
    }
    png_image_free(&image);
    m_decoded = ok;
    return m_pixels;
}

void Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    ORIN_ASSERT(rgba.size() == static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4,
                "Texture::SetPixels(): pixel buffer does not match the size");
    m_pixels = std::move(rgba);
    m_decoded = true;
    m_decodeFailed = false;
    m_replaced = true;
    ++m_revision;
}

std::vector<std::uint8_t> Texture::TakePixels() const {
    if (!CanDecodeAgain()) return {};
    Pixels();
    std::vector<std::uint8_t> pixels = std::move(m_pixels);
    m_pixels = {};
    // The revision stays as it is, since the file's picture has not changed.
    m_decoded = false;
    return pixels;
}

}  // namespace orin
