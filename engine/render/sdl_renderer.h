#pragma once
// The SDL2 backend of the renderer, on one of two targets: a window (an
// accelerated SDL renderer when the machine has one, SDL's software renderer
// otherwise) or an off-screen surface (the software renderer, no display or
// video driver needed) for headless runs and screenshots. Made by the front
// end, which owns it and polls the window's events itself.
//
// What it draws:
//   - textured and plain quads of the draw list, in order, alpha blended, the
//     texture tinted by the quad's colour (images simple, sliced and
//     preserve-aspect, filled; glyphs of the glyph atlas with rich-text
//     colours and sizes);
//   - upright quads as rect copies on whole pixels with linear filtering
//     (mirrored ones flipped), rotated and sheared ones as two triangles
//     (SDL's software triangles sample without filtering);
//   - each quad's clip (masks, scroll views) as a scissor rect on whole
//     pixels, every quad kept inside the canvas's area;
//   - the transition cover over the canvas: one colour for the plain fade,
//     otherwise its evenly covered parts on whole pixels, written straight
//     into the software renderer's pixels (a GPU renderer gets them as one
//     batch of coloured quads); blended (fade type Color) or multiplied (Tint).
// Quads wholly hidden by a later large opaque one (a plain fill or an opaque
// texture at full alpha) are not drawn, plain fills shrink to what shows, and
// the clear fills only what nothing opaque covers: on the software renderer
// overdraw is most of a frame's cost.
// What it does not draw: clips that are not upright rects (a rotated mask
// clips to its bounding box), soft-edged or stencil masks, premultiplied
// alpha, materials or shaders of graphics, filtering of rotated quads on the
// software renderer, anything outside the canvas (the bars keep the clear
// colour).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/sdl_texture_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace orin::render {

struct WindowOptions {
    std::string title = "Vela";
    int width = 540;
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    // False: SDL's software renderer even where a GPU renderer exists.
    bool accelerated = true;
    bool hidden = false;
};

class SdlRenderer final : public Renderer {
public:
    // nullptr with `error` when SDL cannot make the window or any renderer for it.
    static std::unique_ptr<SdlRenderer> OpenWindow(const WindowOptions& options, std::string& error);
    // Whether a window would be seen. Without DISPLAY and WAYLAND_DISPLAY
    // SDL falls back to its off-screen driver and a window opens invisibly,
    // so that counts as no display; an SDL_VIDEODRIVER set by hand (the
    // tests' dummy driver) is taken as asked for. False with `why`.
    static bool DisplayAvailable(std::string& why);
    // An off-screen target of that size. nullptr with `error` on failure.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(PixelSize size, std::string& error);
    // The driver an off-screen target draws with (its driverName()).
    static constexpr const char* kOffscreenDriver = "software";

    ~SdlRenderer() override;

    bool isWindow() const { return m_window != nullptr; }
    // Whether SDL's software renderer draws (always for an off-screen target).
    bool isSoftware() const { return m_software; }
    // The SDL render driver's name ("software", "opengl", ...).
    const std::string& driverName() const { return m_driver; }
    // The window (nullptr off screen) and its id, for the front end's events.
    SDL_Window* window() const { return m_window; }
    std::uint32_t windowId() const;

    PixelSize outputSize() const override;
    Vec2 windowSize() const override;
    void Present() override;
    bool ReadPixels(PixelImage& out, std::string& error) override;

    const SdlTextureCache& textures() const { return *m_textures; }
    SdlTextureCache& textures() { return *m_textures; }
    // The parts of the last frame's cover drawn; 0 when it was one colour or none.
    std::size_t coverFills() const { return m_coverFills; }

protected:
    void DrawFrame(const ui::DrawList& list, const TransitionCover& cover, const CanvasViewport& viewport,
                   Color clear) override;

private:
    // A quad of the list as it will be drawn: target pixels, its texture,
    // whether it hides what lies below.
    struct Prepared {
        const ui::DrawQuad* quad = nullptr;
        SDL_Texture* texture = nullptr;
        std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
        PixelRect clip;
        PixelRect dst;                // whole pixels (upright), else the bounds
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool upright = false;
        bool opaque = false;          // hides everything below it within dst and clip
        bool skip = false;
    };

    SdlRenderer() = default;
    bool Init(std::string& error);
    void Prepare(const ui::DrawList& list, const CanvasViewport& view);
    void Occlude(PixelSize target);
    void DrawQuad(const Prepared& q);
    // An opaque fill of whole pixels (within the current clip for quads).
    void FillOpaque(const PixelRect& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The pixels the software renderer draws into, or nullptr (a GPU renderer).
    SDL_Surface* SoftwareSurface() const;
    void DrawCover(const TransitionCover& cover, const PixelRect& area);
    // The cover's parts into the software renderer's pixels; false when the
    // target's pixels are not 32-bit with 8-bit channels (nothing is drawn).
    bool WriteCoverRuns(const TransitionCover& cover);
    // The cover's parts as one batch of coloured quads.
    void DrawCoverGeometry(const TransitionCover& cover);

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;  // the off-screen target
    SDL_Renderer* m_renderer = nullptr;
    bool m_ownsVideo = false;
    bool m_software = false;
    std::string m_driver;
    std::unique_ptr<SdlTextureCache> m_textures;
    std::size_t m_coverFills = 0;
    std::vector<float> m_coverPoints;           // x, y of each corner
    std::vector<std::uint8_t> m_coverColors;    // RGBA of each corner
    std::vector<int> m_coverIndices;
    std::vector<Prepared> m_prepared;
    std::vector<PixelRect> m_occluders;
    PixelRect m_clear;                 // what the clear still has to fill
    PixelRect m_setClip{-1, -1, -1, -1};
};

}  // namespace orin::render
