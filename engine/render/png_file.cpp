/*
 * Writes and reads PNG files through libpng's simplified API, in which one png_image struct
 * carries the size, the format and the error message. Both writers share Write and differ only in
 * whether alpha is kept. Both readers take the header first, check the size, and only then
 * allocate and decode into a local picture, so the caller's image is replaced only on success.
 * Failures come back as false with a text in `error`.
 */
#include "engine/render/png_file.h"

#include <png.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/resources/texture.h"

namespace orin::render {
namespace {

bool Write(const std::filesystem::path& file, const PixelImage& image, bool alpha, std::string& error) {
    // Offset(0, height) is width * height * 4, the exact byte count libpng will read from; a
    // shorter buffer would be overrun.
    if (image.empty() || image.rgba.size() != image.Offset(0, image.height)) {
        error = "PNG \"" + file.string() + "\": the picture is empty or its pixels do not match its size";
        return false;
    }
    std::vector<std::uint8_t> rgb;
    const void* pixels = image.rgba.data();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Packs four bytes into three, dropping each alpha byte: a 2 x 1 picture goes from 8 bytes to
    // 6. The colours are copied as they are, not blended.
    if (!alpha) {
        rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
        for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
            rgb[j] = image.rgba[i];
            rgb[j + 1] = image.rgba[i + 1];
            rgb[j + 2] = image.rgba[i + 2];
        }
        pixels = rgb.data();
    }
    // "shot.png" is written as "shot.png.tmp" in the same directory, so the rename stays within
    // one file system.
    std::filesystem::path temp = file;
    temp += ".tmp";
    if (!png_image_write_to_file(&png, temp.c_str(), 0, pixels, 0, nullptr)) {
        error = "PNG \"" + file.string() + "\": cannot write: " + png.message;
        png_image_free(&png);
        // The error_code overload keeps a failed cleanup from throwing over the error already
        // reported.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    png_image_free(&png);
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "PNG \"" + file.string() + "\": cannot replace the file: " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string& error) {
    return Write(file, image, false, error);
}

bool WritePngWithAlpha(const std::filesystem::path& file, const PixelImage& image, std::string& error) {
    return Write(file, image, true, error);
}

bool ReadPng(const std::filesystem::path& file, PixelImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) {
        error = "PNG \"" + file.string() + "\": " + png.message;
        png_image_free(&png);
        return false;
    }
    // Checked while the sizes are still unsigned, before the casts to int and the allocation, so a
    // header claiming a huge size costs no memory.
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(Texture::kMaxSide) ||
        png.height > static_cast<png_uint_32>(Texture::kMaxSide)) {
        error = "PNG \"" + file.string() + "\": size " + std::to_string(png.width) + " x " +
                std::to_string(png.height) + " is outside 1.." + std::to_string(Texture::kMaxSide);
        png_image_free(&png);
        return false;
    }
    // Setting the format after the header is read makes libpng convert whatever the file holds to
    // RGBA8.
    png.format = PNG_FORMAT_RGBA;
    PixelImage read(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means tightly packed rows, top first, which is the layout
    // PixelImage::Offset expects.
    if (!png_image_finish_read(&png, nullptr, read.rgba.data(), 0, nullptr)) {
        error = "PNG \"" + file.string() + "\": " + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    image = std::move(read);
    return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, int maxSide, PixelImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // An empty span never reaches libpng, so png.message is unset and the text is supplied here.
    // Freeing the zeroed struct does nothing.
    if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("not a PNG: ") + (bytes.empty() ? "no bytes" : png.message);
        png_image_free(&png);
        return false;
    }
    // The caller's limit can tighten the engine's own but not raise it. With a resulting limit of
    // 256, 256 x 256 passes and 257 x 1 is refused.
    const auto side = static_cast<png_uint_32>(std::min(maxSide, Texture::kMaxSide));
    if (png.width == 0 || png.height == 0 || png.width > side || png.height > side) {
        error = "PNG size " + std::to_string(png.width) + " x " + std::to_string(png.height) + " is outside 1.." +
                std::to_string(side);
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    PixelImage read(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, read.rgba.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    image = std::move(read);
    return true;
}

}  // namespace orin::render
