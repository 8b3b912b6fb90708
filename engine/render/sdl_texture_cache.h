#pragma once
// The SDL copies of the engine's textures for one SDL renderer: a texture is
// uploaded the first time it is drawn and again only when its pixels change
// (its revision grows: glyph pages gaining glyphs); one not drawn for a while
// is let go and uploaded again if it comes back. Owned by SdlRenderer; main
// thread only.
//
// Entries are found by the texture's id, which no other texture ever gets,
// so a texture made later at a freed address is never shown with the old
// one's pixels.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/resources/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace orin::render {

class SdlTextureCache {
public:
    // Frames a texture stays uploaded without being drawn.
    static constexpr std::uint64_t kKeepFrames = 600;

    explicit SdlTextureCache(SDL_Renderer* renderer);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // The SDL texture of `texture`, uploaded if needed; nullptr when it has
    // no pixels or cannot be uploaded (reported once). `opaque` tells whether
    // every pixel has full alpha, so a copy can replace what lies below.
    SDL_Texture* Get(const Texture& texture, bool* opaque = nullptr);
    // Ends a frame: lets go of textures not drawn for kKeepFrames frames.
    void EndFrame();
    void Clear();

    std::size_t size() const { return m_entries.size(); }
    // Pixel uploads so far (first uploads and changes).
    std::uint64_t uploads() const { return m_uploads; }

private:
    struct Entry {
        SDL_Texture* sdl = nullptr;
        std::uint32_t revision = 0;
        std::uint64_t lastFrame = 0;
        bool failed = false;
        bool opaque = false;
    };

    bool Upload(const Texture& texture, Entry& entry);

    SDL_Renderer* m_renderer;
    std::unordered_map<std::uint64_t, Entry> m_entries;  // by Texture::id()
    std::uint64_t m_frame = 0;
    std::uint64_t m_uploads = 0;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
};

}  // namespace orin::render
