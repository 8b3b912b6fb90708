#pragma once
// PNG files of pixel images (libpng): screenshots are written, goldens and
// fixtures are read. A write goes to a temporary file beside the target that
// is renamed over it, so a screenshot is never seen half written.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/render/pixel_image.h"

namespace orin::render {

// Writes the picture opaque (its alpha is not kept: screenshots are of an
// opaque screen). False with `error` when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string& error);
// Writes alpha as well (fixtures, generated pictures).
bool WritePngWithAlpha(const std::filesystem::path& file, const PixelImage& image, std::string& error);
// Reads any PNG as RGBA8. False with `error` for a missing or bad file.
bool ReadPng(const std::filesystem::path& file, PixelImage& image, std::string& error);
// Decodes PNG bytes from memory (a download) as RGBA8, refusing a picture
// wider or taller than `maxSide` before its pixels are decoded. False with
// `error` for bytes that are not such a PNG.
bool DecodePng(std::span<const std::uint8_t> bytes, int maxSide, PixelImage& image, std::string& error);

}  // namespace orin::render
