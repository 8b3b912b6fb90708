#include "engine/render/sdl_texture_cache.h"

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/core/report.h"

namespace orin::render {

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        m_maxWidth = info.max_texture_width;
        m_maxHeight = info.max_texture_height;
    }
}

SdlTextureCache::~SdlTextureCache() { Clear(); }

void SdlTextureCache::Clear() {
    for (auto& [texture, entry] : m_entries) {
        if (entry.sdl) SDL_DestroyTexture(entry.sdl);
    }
    m_entries.clear();
}

SDL_Texture* SdlTextureCache::Get(const Texture& texture, bool* opaque) {
    if (auto it = m_entries.find(texture.id()); it != m_entries.end()) {
        Entry& e = it->second;
        e.lastFrame = m_frame;
        if (e.revision != texture.revision()) {
            e.revision = texture.revision();
            e.failed = !Upload(texture, e);
        }
        if (opaque) *opaque = e.opaque;
        return e.failed ? nullptr : e.sdl;
    }
    Entry& e = m_entries[texture.id()];
    e.revision = texture.revision();
    e.lastFrame = m_frame;
    e.failed = !Upload(texture, e);
    if (opaque) *opaque = e.opaque;
    return e.failed ? nullptr : e.sdl;
}

bool SdlTextureCache::Upload(const Texture& texture, Entry& e) {
    const int w = texture.width();
    const int h = texture.height();
    if ((m_maxWidth > 0 && w > m_maxWidth) || (m_maxHeight > 0 && h > m_maxHeight)) {
        ReportOnce("render-texture-size:" + texture.name(),
                   "Renderer: texture \"" + texture.name() + "\" (" + std::to_string(w) + " x " + std::to_string(h) +
                       ") is larger than this display allows (" + std::to_string(m_maxWidth) + " x " +
                       std::to_string(m_maxHeight) + ")");
        return false;
    }
    // A picture of a file is uploaded from its decoded pixels, which are
    // then let go (the file is decoded again if the copy is ever dropped);
    // pixels made in memory stay with their texture and are converted
    // through a scratch buffer that is let go as well.
    std::vector<std::uint8_t> taken = texture.TakePixels();
    const bool own = !taken.empty();
    const std::span<const std::uint8_t> pixels = own ? std::span<const std::uint8_t>(taken) : texture.Pixels();
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return false;
    if (!e.sdl) {
        e.sdl = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!e.sdl) {
            ReportOnce("render-texture-create:" + texture.name(),
                       "Renderer: cannot make texture \"" + texture.name() + "\": " + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(e.sdl, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.sdl, SDL_ScaleModeLinear);
    }
    e.opaque = true;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 255) {
            e.opaque = false;
            break;
        }
    }
    // The target's own order, so the software renderer blits without
    // converting each pixel every frame: in place when the pixels are ours
    // (ARGB8888 in a little-endian word is the bytes B, G, R, A).
    std::vector<std::uint8_t> scratch;
    const std::uint8_t* converted = nullptr;
    if (own && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        for (std::size_t i = 0; i < taken.size(); i += 4) std::swap(taken[i], taken[i + 2]);
        converted = taken.data();
    } else {
        scratch.resize(pixels.size());
        if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                              scratch.data(), w * 4) != 0) {
            converted = nullptr;
        } else {
            converted = scratch.data();
        }
    }
    if (!converted || SDL_UpdateTexture(e.sdl, nullptr, converted, w * 4) != 0) {
        ReportOnce("render-texture-upload:" + texture.name(),
                   "Renderer: cannot upload texture \"" + texture.name() + "\": " + SDL_GetError());
        return false;
    }
    ++m_uploads;
    return true;
}

void SdlTextureCache::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_frame - it->second.lastFrame > kKeepFrames) {
            if (it->second.sdl) SDL_DestroyTexture(it->second.sdl);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    ++m_frame;
}

}  // namespace orin::render
