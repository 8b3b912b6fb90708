#include "engine/render/sdl_texture_cache.h"

#include <SDL.h>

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
    const std::span<const std::uint8_t> pixels = texture.Pixels();
    const int w = texture.width();
    const int h = texture.height();
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return false;
    if ((m_maxWidth > 0 && w > m_maxWidth) || (m_maxHeight > 0 && h > m_maxHeight)) {
        ReportOnce("render-texture-size:" + texture.name(),
                   "Renderer: texture \"" + texture.name() + "\" (" + std::to_string(w) + " x " + std::to_string(h) +
                       ") is larger than this display allows (" + std::to_string(m_maxWidth) + " x " +
                       std::to_string(m_maxHeight) + ")");
        return false;
    }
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
    // The target's own order, so the software renderer blits without
    // converting each pixel every frame.
    m_scratch.resize(pixels.size());
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                          m_scratch.data(), w * 4) != 0 ||
        SDL_UpdateTexture(e.sdl, nullptr, m_scratch.data(), w * 4) != 0) {
        ReportOnce("render-texture-upload:" + texture.name(),
                   "Renderer: cannot upload texture \"" + texture.name() + "\": " + SDL_GetError());
        return false;
    }
    e.opaque = true;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        if (pixels[i] != 255) {
            e.opaque = false;
            break;
        }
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
