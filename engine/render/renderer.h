#pragma once
// A render target and what is drawn on it each frame: a world's UI (the
// design canvas scaled to fit and letterboxed) with the transition kit's
// cover above everything. A backend (SdlRenderer) implements the target:
// its size, drawing a frame's quads and cover, presenting, reading pixels
// back. The front end owns the renderer; it either calls RenderWorld after
// each World::Step or attaches it to the world's render phase. Main thread.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/canvas_viewport.h"
#include "engine/render/pixel_image.h"
#include "engine/render/transition_cover.h"
#include "engine/render/ui_draw_builder.h"
#include "engine/ui/draw_list.h"

namespace orin::render {

struct RenderAttachment;

// What the last frame drew, for tests and benchmarks.
struct FrameStats {
    std::size_t quads = 0;     // in the draw list
    std::size_t drawn = 0;     // handed to the target
    std::size_t culled = 0;    // outside their clip, or invisible
    bool cover = false;        // the transition cover was drawn
};

class Renderer {
public:
    Renderer() = default;
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The target's size in pixels; a window's changes when it is resized.
    virtual PixelSize outputSize() const = 0;
    // The window's size in the coordinates its pointer events use (the
    // output size for an off-screen target).
    virtual Vec2 windowSize() const = 0;
    // Shows the drawn frame (a window); an off-screen target keeps it.
    virtual void Present() = 0;
    // The frame drawn last, before Present. False with `error` on failure.
    virtual bool ReadPixels(PixelImage& out, std::string& error) = 0;

    // The canvas drawn (the design canvas, 1080 x 1920, unless set).
    void SetCanvasSize(Vec2 size) { m_canvasSize = size; }
    Vec2 canvasSize() const { return m_canvasSize; }
    // The colour of the bars and of whatever the UI leaves uncovered.
    void SetClearColor(Color color) { m_clearColor = color; }
    Color clearColor() const { return m_clearColor; }

    CanvasViewport viewport() const { return CanvasViewport(m_canvasSize, outputSize()); }
    // A pointer position in window coordinates as canvas units.
    Vec2 WindowToCanvas(Vec2 windowPoint) const { return viewport().WindowToCanvas(windowPoint, windowSize()); }

    // Draws the world's canvases and its transition cover; does not present.
    // Outside a frame the world's layout runs first, so what a test or a
    // script changed since the last step is drawn as it now stands.
    void RenderWorld(World& world);
    // RenderWorld, then the pixels as a PNG file.
    bool SaveScreenshot(World& world, const std::filesystem::path& file, std::string& error);
    // The pixels drawn last as a PNG file.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

    // Renders and presents in each of the world's frames (its render phase).
    // One renderer per world; either may end first (a world that ends
    // detaches its renderer).
    void Attach(World& world);
    void Detach();
    World* attachedWorld() const { return m_attached; }

    const FrameStats& lastFrame() const { return m_stats; }
    const UIDrawBuilder& builder() const { return m_builder; }
    const ui::DrawList& drawList() const { return m_list; }

protected:
    // Clears the target to `clear`, draws the quads (each clipped to its
    // clip) and then the cover over the viewport's area; fills m_stats'
    // drawn and culled counts.
    virtual void DrawFrame(const ui::DrawList& list, const TransitionCover& cover, const CanvasViewport& viewport,
                           Color clear) = 0;

    FrameStats m_stats;

private:
    friend struct RenderAttachment;

    Vec2 m_canvasSize{1080.0f, 1920.0f};
    Color m_clearColor = Color::Black();
    UIDrawBuilder m_builder;
    ui::DrawList m_list;
    TransitionCover m_cover;
    World* m_attached = nullptr;
    World::HookId m_hook = 0;
};

}  // namespace orin::render
