/*
 * Draws a world by building a quad list and a transition cover from it, then handing both to
 * DrawFrame. RenderWorld can be called directly, or Attach hooks it into the world's render phase,
 * followed by Present. Renderer and world point at each other while attached, and whichever ends
 * first clears the other's side.
 */
#include "engine/render/renderer.h"

#include "engine/core/assert.h"
#include "engine/render/png_file.h"
#include "engine/transition/transition_kit.h"
#include "engine/ui/ui_system.h"

namespace orin::render {
namespace {

// Makes a world current for as long as it lives: labels lay out through the
// current world's text engine.
class CurrentWorld {
public:
    // The world current before is remembered and put back at scope end; if there was none, this
    // one stays current.
    explicit CurrentWorld(World& world) : m_previous(World::Current()) {
        if (m_previous != &world) world.MakeCurrent();
    }
    ~CurrentWorld() {
        if (m_previous && m_previous != World::Current()) m_previous->MakeCurrent();
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

private:
    World* m_previous;
};

}  // namespace

// The world's side of an attachment: ended with the world's services, it
// tells the renderer that the world (and its hooks) are gone.
struct RenderAttachment {
    Renderer* renderer = nullptr;
    ~RenderAttachment() {
        // Null after Detach, so a renderer that has already gone is not touched.
        if (renderer) {
            renderer->m_attached = nullptr;
            renderer->m_hook = 0;
        }
    }
};

Renderer::~Renderer() { Detach(); }

void Renderer::RenderWorld(World& world) {
    CurrentWorld current(world);
    // Layout runs here only for a world drawn outside its frame, and must come before the list is
    // built from it.
    if (!world.InFrame()) {
        if (ui::UISystem* ui = ui::UISystem::Find(world)) ui->RunLayout();
    }
    const CanvasViewport view = viewport();
    m_builder.Build(world, view, m_list);
    m_cover.Build(world.services().Find<transition::TransitionKit>(), view.area());
    m_stats = {};
    m_stats.quads = m_list.size();
    m_stats.cover = m_cover.visible();
    DrawFrame(m_list, m_cover, view, m_clearColor);
}

bool Renderer::SaveScreenshot(World& world, const std::filesystem::path& file, std::string& error) {
    RenderWorld(world);
    return SaveScreenshot(file, error);
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    PixelImage image;
    if (!ReadPixels(image, error)) return false;
    return WritePng(file, image, error);
}

void Renderer::Attach(World& world) {
    // Detaching first keeps a renderer to one world and lets the same world be attached again
    // without tripping the assert.
    Detach();
    RenderAttachment& attachment = world.services().Get<RenderAttachment>();
    ORIN_ASSERT(attachment.renderer == nullptr, "Renderer::Attach(): the world already has a renderer attached");
    attachment.renderer = this;
    m_attached = &world;
    m_hook = world.AddPhaseHook(FramePhase::Render, [this] {
        RenderWorld(*m_attached);
        Present();
    });
}

void Renderer::Detach() {
    if (!m_attached) return;
    // The hook captures `this`, so it must go before the renderer does.
    m_attached->RemovePhaseHook(m_hook);
    if (RenderAttachment* attachment = m_attached->services().Find<RenderAttachment>()) attachment->renderer = nullptr;
    m_attached = nullptr;
    m_hook = 0;
}

}  // namespace orin::render
