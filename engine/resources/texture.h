#pragma once
// An image for the renderer: a PNG file of the resource folder, or pixels
// made in memory (glyph pages, generated pictures). The size of a file
// texture is read from its header when it is opened, without a window or a
// decode, so layout code can size pictures headless; the pixels are decoded
// on first use. Owned through shared_ptr by the resource cache, the atlases
// and sprites that use it. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orin {

class Texture {
public:
    // Reads the header of a PNG file; nullptr with `error` set when the file
    // is missing or not a PNG.
    static std::shared_ptr<Texture> OpenPng(const std::filesystem::path& file, std::string& error);
    // RGBA8 pixels, rows top to bottom; `rgba` must hold width * height * 4 bytes.
    static std::shared_ptr<Texture> FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    const std::string& name() const { return m_name; }
    // Unique among all textures of the process, never reused: what a
    // renderer keys its uploaded copies by (an address may be reused).
    std::uint64_t id() const { return m_id; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::filesystem::path& file() const { return m_file; }

    // RGBA8, rows top to bottom. Decodes a file texture on first call; empty
    // when the decode fails (reported once).
    std::span<const std::uint8_t> Pixels() const;
    bool PixelsLoaded() const { return m_decoded; }
    // Grows with every change of the pixels, so a renderer knows to upload again.
    std::uint32_t revision() const { return m_revision; }
    void SetPixels(std::vector<std::uint8_t> rgba);

    // True when the pixels are a file's that can be decoded again, so a
    // renderer that has its own copy may take them away.
    bool CanDecodeAgain() const { return !m_file.empty() && !m_replaced; }
    // Hands the decoded pixels of such a texture to the caller, who uploads
    // them and lets them go: a texture shown from the renderer's copy keeps
    // no second copy in memory. The next Pixels() decodes the file again.
    // Empty (and nothing changes) for a texture that cannot be decoded again.
    std::vector<std::uint8_t> TakePixels() const;

    // The biggest side a texture may have; bigger files are refused.
    static constexpr int kMaxSide = 16384;

private:
    Texture();

    std::uint64_t m_id;
    std::string m_name;
    std::filesystem::path m_file;
    int m_width = 0;
    int m_height = 0;
    mutable std::vector<std::uint8_t> m_pixels;
    mutable bool m_decoded = false;
    mutable bool m_decodeFailed = false;
    bool m_replaced = false;   // SetPixels gave it pixels of its own, not the file's
    std::uint32_t m_revision = 0;
};

}  // namespace orin
