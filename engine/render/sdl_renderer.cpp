/*
 * Turns a draw list and a transition cover into SDL2 calls, or into direct pixel writes where
 * SDL's software renderer draws. The two factories build the object step by step and finish with
 * Init; a failure on the way leaves the cleanup to the destructor. DrawFrame then runs in fixed
 * stages: Prepare converts each quad to target pixels in m_prepared, Occlude walks that array
 * backwards to drop or shrink hidden quads and to find what the clear must fill, and DrawQuad
 * draws the rest in list order before DrawCover goes on top. m_setClip mirrors the scissor rect
 * SDL holds, so code that changes one must change the other. Direct writes bypass both SDL's
 * command queue and its scissor, so they flush first and cut their rects themselves.
 */
#include "engine/render/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orin::render {
namespace {

// Clamps before scaling, so a colour beyond 0..1 saturates instead of wrapping in the 8-bit cast:
// 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

// Whole pixels from `a` to `b` (either order): each edge rounded on its own,
// so pieces that share an edge (a sliced panel) meet without a gap or an
// overlap. A piece thinner than a pixel keeps one, unless it is next to
// nothing.
void PixelSpan(float a, float b, int& from, int& to) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    from = RoundToInt(lo);
    to = RoundToInt(hi);
    // From 10.6 to 11.3 both edges round to 11; the span is 0.7 wide, so it becomes 11..12. From
    // 10.1 to 10.3 it is 0.2 wide and stays empty.
    if (to == from && hi - lo >= 0.25f) to = from + 1;
}

// Rects that do not meet give a size of zero, not a negative one: 0..10 against 20..30 has x0 = 20
// and x1 = 10, hence width 0. Callers test the result with empty().
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right());
    const int y1 = std::min(a.bottom(), b.bottom());
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A canvas rect (y up) as the target pixels it covers.
PixelRect ClipPixels(const CanvasViewport& view, const Rect& clip) {
    // The canvas's y grows upwards and the target's downwards, so yMax gives the top edge. Edges
    // round as in PixelSpan but without its one-pixel minimum: a clip that rounds to nothing hides
    // its quads.
    const Vec2 topLeft = view.CanvasToTarget({clip.xMin(), clip.yMax()});
    const Vec2 bottomRight = view.CanvasToTarget({clip.xMax(), clip.yMin()});
    const int x0 = RoundToInt(topLeft.x);
    const int y0 = RoundToInt(topLeft.y);
    const int x1 = RoundToInt(bottomRight.x);
    const int y1 = RoundToInt(bottomRight.y);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A hundredth of a pixel absorbs the float error of the canvas transform, which would otherwise
// send an upright quad down the triangle path.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace

bool SdlRenderer::DisplayAvailable(std::string& why) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return true;
#if defined(__linux__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    // The environment gives no verdict here, so SDL is started as a probe. SDL counts subsystem
    // starts, so the matching quit below leaves video running if someone else had already started
    // it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no video: ") + SDL_GetError();
        return false;
    }
    // The driver must be asked for while the subsystem is up; the name is copied so the checks
    // after the quit do not depend on SDL's pointer.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (name.empty() || name == "offscreen" || name == "dummy") {
        why = "SDL found no display and would draw off-screen";
        return false;
    }
    return true;
}

std::unique_ptr<SdlRenderer> SdlRenderer::OpenWindow(const WindowOptions& options, std::string& error) {
    // Owned from the start, so each early return below releases what has been made so far through
    // the destructor. The constructor is private, which rules out make_unique.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("Renderer: no video: ") + SDL_GetError();
        return nullptr;
    }
    // Set only once the start succeeded: the destructor quits the video subsystem exactly when
    // this is true.
    r->m_ownsVideo = true;
    // With high-DPI allowed, the output can have more pixels than the window has units, which is
    // why outputSize and windowSize are asked separately.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    r->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, options.width), std::max(1, options.height), flags);
    if (!r->m_window) {
        error = std::string("Renderer: cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (options.accelerated) {
        const Uint32 accelerated = static_cast<Uint32>(SDL_RENDERER_ACCELERATED) |
                                   (options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
        r->m_renderer = SDL_CreateRenderer(r->m_window, -1, accelerated);
    }
    // Reached with a null renderer both when acceleration was not wanted and when SDL could not
    // provide it, so either way the software renderer is the fallback. Vsync is requested only on
    // the accelerated path.
    if (!r->m_renderer) r->m_renderer = SDL_CreateRenderer(r->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->m_renderer) {
        error = std::string("Renderer: no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!r->Init(error)) return nullptr;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(PixelSize size, std::string& error) {
    // Checked before SDL is called, so a zero, negative or oversized side ends in a readable error
    // and not in an allocation attempt.
    if (size.empty() || size.width > Texture::kMaxSide || size.height > Texture::kMaxSide) {
        error = "Renderer: an off-screen target of " + std::to_string(size.width) + " x " +
                std::to_string(size.height) + " pixels is outside 1.." + std::to_string(Texture::kMaxSide);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    // The video subsystem is not started for this target, so m_ownsVideo stays false and the
    // destructor leaves video alone.
    r->m_surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->m_surface) {
        error = std::string("Renderer: cannot make an off-screen surface: ") + SDL_GetError();
        return nullptr;
    }
    // The renderer draws straight into m_surface and does not own it; the surface has to outlive
    // the renderer.
    r->m_renderer = SDL_CreateSoftwareRenderer(r->m_surface);
    if (!r->m_renderer) {
        error = std::string("Renderer: no software renderer: ") + SDL_GetError();
        return nullptr;
    }
    if (!r->Init(error)) return nullptr;
    return r;
}

// The last step of both factories: needs m_renderer, and creates the texture cache that Prepare,
// DrawFrame and textures() use without a null check.
bool SdlRenderer::Init(std::string& error) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer, &info) != 0) {
        error = std::string("Renderer: ") + SDL_GetError();
        return false;
    }
    m_driver = info.name ? info.name : "";
    // Decides whether SoftwareSurface hands out pixels, and so whether fills and covers are
    // written directly or go through SDL.
    m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || m_driver == "software";
    m_textures = std::make_unique<SdlTextureCache>(m_renderer);
    return true;
}

// The order matters. Detaching comes first, while this class's overrides still exist for an
// attached world's render phase to call. Textures belong to the SDL renderer and go before it, the
// renderer goes before the surface or window it draws into, and the video subsystem goes last.
// Each step copes with a half-built object.
SdlRenderer::~SdlRenderer() {
    Detach();
    m_textures.reset();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t SdlRenderer::windowId() const { return m_window ? SDL_GetWindowID(m_window) : 0; }

PixelSize SdlRenderer::outputSize() const {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) return {};
    return {w, h};
}

Vec2 SdlRenderer::windowSize() const {
    // Off screen there is no window, so pointer positions are taken to be in output pixels and
    // WindowToCanvas needs no special case.
    if (!m_window) {
        const PixelSize size = outputSize();
        return {static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderer::Present() {
    if (m_window) {
        SDL_RenderPresent(m_renderer);
    } else {
        // SDL queues draw commands; the flush carries them out, so the surface holds the finished
        // frame although there is nothing to show.
        SDL_RenderFlush(m_renderer);
    }
}

bool SdlRenderer::ReadPixels(PixelImage& out, std::string& error) {
    const PixelSize size = outputSize();
    if (size.empty()) {
        error = "Renderer: the target has no pixels to read";
        return false;
    }
    // Filled as a local image, so `out` keeps its contents when reading fails. RGBA32 means R, G,
    // B, A in memory order on any byte order, and the alpha loop below relies on alpha being every
    // fourth byte.
    PixelImage image(size.width, size.height);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), size.width * 4) != 0) {
        error = std::string("Renderer: cannot read the pixels back: ") + SDL_GetError();
        return false;
    }
    // The screen is opaque whatever the blending left in the alpha channel.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    out = std::move(image);
    return true;
}

void SdlRenderer::DrawFrame(const ui::DrawList& list, const TransitionCover& cover, const CanvasViewport& view,
                            Color clear) {
    // State left from the previous frame would cut this one, so viewport and scissor are reset
    // first. The -1 sizes in m_setClip equal no clip made by Intersect, whose sizes are at least
    // 0, so the first quad drawn sets its scissor.
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_setClip = {-1, -1, -1, -1};
    const PixelSize target = outputSize();
    // Prepare must run before Occlude, which reads the pixel rects and opacity it stores and
    // leaves its answer in the skip flags and m_clear.
    Prepare(list, view);
    Occlude(target);

    // Only what no opaque quad covers needs clearing: on the software
    // renderer a full-target fill costs as much as many small quads.
    if (!m_clear.empty()) {
        const SDL_Color bg = ToSdl(clear);
        FillOpaque(m_clear, bg.r, bg.g, bg.b);
    }
    for (const Prepared& q : m_prepared) {
        if (q.skip) {
            ++m_stats.culled;
            continue;
        }
        ++m_stats.drawn;
        DrawQuad(q);
    }
    // The last quad's scissor must not cut the cover. m_coverFills is zeroed here because
    // DrawCover sets it only for a cover made of runs.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_coverFills = 0;
    if (cover.visible() && !view.empty()) DrawCover(cover, view.area());
    m_textures->EndFrame();
}

// Keeps one entry for each quad, skipped ones included, so that DrawFrame can count them. The
// entries point into the list and are good only while it lives unchanged. An empty view prepares
// nothing, which leaves just the clear.
void SdlRenderer::Prepare(const ui::DrawList& list, const CanvasViewport& view) {
    m_prepared.clear();
    if (view.empty()) return;
    const PixelRect area = view.area();
    for (const ui::DrawQuad& quad : list.quads()) {
        Prepared q;
        q.quad = &quad;
        const SDL_Color color = ToSdl(quad.color);
        q.r = color.r;
        q.g = color.g;
        q.b = color.b;
        q.a = color.a;
        // Even an unclipped quad is confined to the canvas's area, so nothing from the UI reaches
        // the bars.
        q.clip = quad.clipped ? Intersect(ClipPixels(view, quad.clip), area) : area;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        // Collects the unrounded bounds; corner 0 seeds them, so the starting zeros never take
        // part.
        for (std::size_t i = 0; i < 4; ++i) {
            q.corners[i] = view.CanvasToTarget(quad.corners[i]);
            const Vec2 p = q.corners[i];
            x0 = i == 0 ? p.x : std::min(x0, p.x);
            x1 = i == 0 ? p.x : std::max(x1, p.x);
            y0 = i == 0 ? p.y : std::min(y0, p.y);
            y1 = i == 0 ? p.y : std::max(y1, p.y);
        }
        const std::array<Vec2, 4>& p = q.corners;
        // The left and right edges must be vertical and the top and bottom ones horizontal.
        // Mirrored quads and half turns pass and are drawn with flips; a quarter turn fails, as
        // its corners 0 and 1 lie on a horizontal edge, and is drawn as triangles.
        q.upright = Near(p[0].x, p[1].x) && Near(p[2].x, p[3].x) && Near(p[1].y, p[2].y) && Near(p[0].y, p[3].y);
        if (q.upright) {
            int dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
            PixelSpan(p[1].x, p[2].x, dx0, dx1);
            PixelSpan(p[1].y, p[0].y, dy0, dy1);
            q.dst = {dx0, dy0, dx1 - dx0, dy1 - dy0};
        } else {
            // Rounded outwards so the box contains the whole shape: 10.2 to 20.7 becomes 10..21.
            // It serves the clip and occlusion tests; the triangles themselves use the exact
            // corners.
            const int bx = static_cast<int>(std::floor(x0));
            const int by = static_cast<int>(std::floor(y0));
            q.dst = {bx, by, static_cast<int>(std::ceil(x1)) - bx, static_cast<int>(std::ceil(y1)) - by};
        }
        // Invisible, clipped away, or outside its clip.
        q.skip = q.a == 0 || Intersect(q.dst, q.clip).empty() || x1 <= static_cast<float>(q.clip.x) ||
                 x0 >= static_cast<float>(q.clip.right()) || y1 <= static_cast<float>(q.clip.y) ||
                 y0 >= static_cast<float>(q.clip.bottom());
        bool textureOpaque = true;
        // Textures are fetched only for quads that passed the tests above. One the cache cannot
        // supply is skipped, and so counted as culled.
        if (!q.skip && quad.texture) {
            q.texture = m_textures->Get(*quad.texture, &textureOpaque);
            q.skip = q.texture == nullptr;
        }
        // Must not be true for a quad that lets anything through, since Occlude drops what lies
        // below it. A rotated quad does not fill its bounding box, so it never counts.
        q.opaque = !q.skip && q.upright && q.a == 255 && textureOpaque;
        m_prepared.push_back(q);
    }
}

namespace {

// `r` without the part `o` covers, when what is left is one rect; `r` as it
// was otherwise (an occluder in the middle of it hides nothing here).
PixelRect Subtract(PixelRect r, const PixelRect& o) {
    if (r.empty() || o.empty()) return r;
    const bool spansX = o.x <= r.x && o.right() >= r.right();
    const bool spansY = o.y <= r.y && o.bottom() >= r.bottom();
    if (spansX && spansY) return {r.x, r.y, 0, 0};
    if (spansX) {
        // The case that covers both directions has returned already, so what is left here has a
        // positive height. With `r` at rows 0..100 and `o` over rows 0..40 at full width, rows
        // 40..100 remain.
        if (o.y <= r.y && o.bottom() > r.y) return {r.x, o.bottom(), r.width, r.bottom() - o.bottom()};
        if (o.bottom() >= r.bottom() && o.y < r.bottom()) return {r.x, r.y, r.width, o.y - r.y};
    }
    if (spansY) {
        if (o.x <= r.x && o.right() > r.x) return {o.right(), r.y, r.right() - o.right(), r.height};
        if (o.right() >= r.right() && o.x < r.right()) return {r.x, r.y, o.x - r.x, r.height};
    }
    // A covered corner or middle leaves a shape that is no single rect. Returning all of `r` costs
    // some overdraw but can never leave a hole.
    return r;
}

}  // namespace

void SdlRenderer::Occlude(PixelSize target) {
    // From the top down: each quad is checked against the opaque quads drawn
    // after it. Only large occluders count, and only a few: the backgrounds
    // and panels that make the overdraw.
    constexpr std::size_t kMaxOccluders = 16;
    // One 64th of the target: for 1080 x 1920 that is 32400 pixels, such as a 180 x 180 panel.
    const long minArea = static_cast<long>(target.width) * static_cast<long>(target.height) / 64;
    m_occluders.clear();
    for (auto it = m_prepared.rbegin(); it != m_prepared.rend(); ++it) {
        Prepared& q = *it;
        if (q.skip) continue;
        PixelRect visible = Intersect(q.dst, q.clip);
        // The cuts add up, so two occluders can hide a quad together: one over the left half
        // leaves the right half, and a second over that leaves nothing.
        for (const PixelRect& o : m_occluders) visible = Subtract(visible, o);
        if (visible.empty()) {
            q.skip = true;
            continue;
        }
        // A plain fill draws only what is left of it.
        if (!q.texture && q.upright) {
            // A textured quad keeps its full dst, because its source rect is stretched over dst
            // and a smaller one would squeeze the image.
            q.dst = visible;
            q.clip = visible;
        }
        if (q.opaque && m_occluders.size() < kMaxOccluders) {
            // For a shrunk fill this is only the remainder; the part cut off already lies under
            // occluders in the list.
            const PixelRect covered = Intersect(q.dst, q.clip);
            if (static_cast<long>(covered.width) * static_cast<long>(covered.height) >= minArea) {
                m_occluders.push_back(covered);
            }
        }
    }
    // One opaque quad over the whole target empties this and saves the clear. If a background
    // covers rows 240..2160 of a 2400 pixel high target, two bars remain, which is no single rect,
    // so the whole target is cleared.
    m_clear = {0, 0, target.width, target.height};
    for (const PixelRect& o : m_occluders) m_clear = Subtract(m_clear, o);
}

void SdlRenderer::DrawQuad(const Prepared& q) {
    // Neighbouring quads often share a clip, so SDL's scissor is set only when it changes.
    if (!(q.clip == m_setClip)) {
        m_setClip = q.clip;
        const SDL_Rect r{q.clip.x, q.clip.y, q.clip.width, q.clip.height};
        SDL_RenderSetClipRect(m_renderer, &r);
    }
    const ui::DrawQuad& quad = *q.quad;
    const std::array<Vec2, 4>& p = q.corners;
    if (q.upright) {
        if (q.dst.empty()) return;
        const SDL_FRect dst{static_cast<float>(q.dst.x), static_cast<float>(q.dst.y), static_cast<float>(q.dst.width),
                            static_cast<float>(q.dst.height)};
        // An opaque quad replaces what is below: no blending needed.
        const SDL_BlendMode blend = q.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (!q.texture) {
            if (q.opaque) {
                // The direct write in FillOpaque knows nothing of the scissor set above, so the
                // clip is applied here.
                FillOpaque(Intersect(q.dst, q.clip), q.r, q.g, q.b);
                return;
            }
            SDL_SetRenderDrawBlendMode(m_renderer, blend);
            SDL_SetRenderDrawColor(m_renderer, q.r, q.g, q.b, q.a);
            SDL_RenderFillRectF(m_renderer, &dst);
            return;
        }
        const int tw = quad.texture->width();
        const int th = quad.texture->height();
        int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
        // Turns the uv rect into whole texels: on a texture 64 wide, x 0.25 with width 0.5 gives
        // 16..48.
        PixelSpan(quad.uv.x * static_cast<float>(tw), (quad.uv.x + quad.uv.width) * static_cast<float>(tw), sx0, sx1);
        PixelSpan(quad.uv.y * static_cast<float>(th), (quad.uv.y + quad.uv.height) * static_cast<float>(th), sy0, sy1);
        // Keeps the source inside the texture and at least one texel wide, which needs tw and th
        // to be at least 1. With x at 1.0 and width 0 on 64 texels, sx0 becomes 63 and sx1 stays
        // 64.
        sx0 = std::clamp(sx0, 0, tw - 1);
        sy0 = std::clamp(sy0, 0, th - 1);
        sx1 = std::clamp(std::max(sx1, sx0 + 1), 1, tw);
        sy1 = std::clamp(std::max(sy1, sy0 + 1), 1, th);
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        // SDL stores blend mode and tint on the texture, and quads can share one, so all three are
        // set before each copy or the previous quad's values would apply.
        SDL_SetTextureBlendMode(q.texture, blend);
        SDL_SetTextureColorMod(q.texture, q.r, q.g, q.b);
        SDL_SetTextureAlphaMod(q.texture, q.a);
        // Mirrored: the corner that should be left (top) lies right (below).
        const int flip = (p[2].x < p[1].x ? SDL_FLIP_HORIZONTAL : 0) | (p[1].y > p[0].y ? SDL_FLIP_VERTICAL : 0);
        // PixelSpan sorted the edges, so dst no longer shows any mirroring; it has to be passed on
        // as a flip.
        if (flip == 0) {
            SDL_RenderCopyF(m_renderer, q.texture, &src, &dst);
        } else {
            SDL_RenderCopyExF(m_renderer, q.texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }

    // Rotated or sheared: two triangles.
    const float u0 = quad.uv.x;
    const float u1 = quad.uv.x + quad.uv.width;
    const float v0 = quad.uv.y;
    const float v1 = quad.uv.y + quad.uv.height;
    // In the order of the corners, bottom-left first. v grows downwards in the texture, so the
    // bottom corners take v1.
    const std::array<SDL_FPoint, 4> uv = {SDL_FPoint{u0, v1}, SDL_FPoint{u0, v0}, SDL_FPoint{u1, v0},
                                          SDL_FPoint{u1, v1}};
    const SDL_Color color{q.r, q.g, q.b, q.a};
    std::array<SDL_Vertex, 4> vertices;
    for (std::size_t i = 0; i < 4; ++i) vertices[i] = {SDL_FPoint{p[i].x, p[i].y}, color, uv[i]};
    // Both triangles share the diagonal from bottom-left to top-right, so together they cover the
    // quad once.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (q.texture) {
        // The tint travels in the vertex colours here, so the texture's own factors are set to
        // neutral.
        SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(m_renderer, q.texture, vertices.data(), 4, kIndices, 6);
}

void SdlRenderer::DrawCover(const TransitionCover& cover, const PixelRect& area) {
    const SDL_Rect whole{area.x, area.y, area.width, area.height};
    const bool multiply = cover.blend() == CoverBlend::Multiply;
    const SDL_BlendMode blend = multiply ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_BLEND;
    if (cover.uniform()) {
        const SDL_Color c = ToSdl(cover.uniformColor());
        // Only a blended cover can take this shortcut: multiplying needs the pixels below,
        // whatever the alpha is.
        if (!multiply && c.a == 255) {
            FillOpaque(area, c.r, c.g, c.b);
            return;
        }
        SDL_SetRenderDrawBlendMode(m_renderer, blend);
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(m_renderer, &whole);
        return;
    }
    m_coverFills = cover.runs().size();
    // Runs carry target pixel positions, so no offset of `area` is added on either path. Geometry
    // is the way for a GPU renderer and for pixel formats the direct writer declines.
    if (WriteCoverRuns(cover)) return;
    DrawCoverGeometry(cover);
}

// Fetched anew on each use and not stored, because SDL invalidates a window's surface when the
// window is resized.
SDL_Surface* SdlRenderer::SoftwareSurface() const {
    if (!m_software) return nullptr;
    if (m_surface) return m_surface;
    // The software renderer of a window draws into the window's surface.
    return m_window ? SDL_GetWindowSurface(m_window) : nullptr;
}

// With reachable 32-bit pixels the scissor is ignored and the caller must have cut `rect` to its
// clip; otherwise SDL fills it and the scissor applies.
void SdlRenderer::FillOpaque(const PixelRect& rect, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    SDL_Surface* surface = SoftwareSurface();
    // Nothing checks bounds during a direct write, so the rect is cut to the surface first.
    const PixelRect r = surface ? Intersect(rect, {0, 0, surface->w, surface->h}) : rect;
    if (r.empty()) return;
    if (!surface || surface->format->BytesPerPixel != 4) {
        const SDL_Rect sdl{r.x, r.y, r.width, r.height};
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, red, green, blue, 255);
        SDL_RenderFillRect(m_renderer, &sdl);
        return;
    }
    // SDL fills large rects with streaming stores that skip the cache: far
    // slower than plain stores for a frame that is read again by the next
    // blend. What is queued so far lands first.
    SDL_RenderFlush(m_renderer);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const Uint32 pixel = SDL_MapRGBA(surface->format, red, green, blue, 255);
    // The pitch is in bytes and may be larger than four times the width, so rows are stepped by
    // it. The casts widen before multiplying, which keeps large offsets from overflowing an int.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                static_cast<std::ptrdiff_t>(r.x) * 4;
    for (int y = 0; y < r.height; ++y, row += surface->pitch) {
        auto* p = reinterpret_cast<Uint32*>(row);
        std::fill(p, p + r.width, pixel);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

namespace {

// 8-bit channels of a 32-bit pixel, by the shifts of its format.
struct PixelLayout {
    int r, g, b, a;  // shifts; a < 0 without alpha
};

// SDL's own arithmetic for its blended and modulated fills (x * y / 255,
// rounded down, per channel), so a cover looks the same whichever path drew
// it. Two channels at a time in the 16-bit halves of a word: each product is
// at most 255 * 255, and (x + 1 + (x >> 8)) >> 8 is x / 255 for all of them.
std::uint32_t Div255Pairs(std::uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu; }

// Blends a colour of alpha `a` over each pixel: every channel (alpha as
// well) becomes d * (255 - a) / 255 + s, with `add` holding s (the colour
// times its alpha, and the alpha) at the channels' places.
void BlendRow(std::uint32_t* p, int n, std::uint32_t keep, std::uint32_t add) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t d = p[i];
        // For a channel of 200 and keep 127 the product is 25400, and (25400 + 1 + 99) >> 8 gives
        // 99. Channels 0 and 2 go here, 1 and 3 in the next line after a shift down.
        const std::uint32_t low = Div255Pairs((d & 0x00ff00ffu) * keep);
        const std::uint32_t high = Div255Pairs(((d >> 8) & 0x00ff00ffu) * keep);
        // A plain addition cannot carry into the next channel: the kept part is at most 255 - a
        // and the added part at most a, so the sum stays within 255.
        p[i] = (low | (high << 8)) + add;
    }
}

// Multiplies each channel by its factor (255 keeps it), `factors` in the
// pixels' byte order.
void MultiplyRow(std::uint32_t* p, int n, const std::array<std::uint32_t, 4>& factors) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(p);
    for (int i = 0; i < n; ++i, bytes += 4) {
        // Rounds down like the blend: 200 times 128 is 25600, and divided by 255 that gives 100. A
        // factor of 255 returns the byte unchanged.
        for (std::size_t c = 0; c < 4; ++c) bytes[c] = static_cast<std::uint8_t>(bytes[c] * factors[c] / 255u);
    }
}

// A negative shift marks a channel the format lacks; it contributes no bits, and shifting by it
// would be undefined.
std::uint32_t Place(std::uint32_t value, int shift) { return shift >= 0 ? value << shift : 0u; }

}  // namespace

bool SdlRenderer::WriteCoverRuns(const TransitionCover& cover) {
    SDL_Surface* surface = SoftwareSurface();
    if (!surface) return false;
    const SDL_PixelFormat* format = surface->format;
    // A loss of 0 means the channel has its full 8 bits, which the row functions assume. Returning
    // before any write lets the caller draw the whole cover another way.
    if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 || format->Bloss != 0) return false;
    // A format whose fourth byte is unused has no alpha mask; -1 makes Place leave that byte out.
    const PixelLayout layout{format->Rshift, format->Gshift, format->Bshift, format->Amask ? format->Ashift : -1};
    const bool multiply = cover.blend() == CoverBlend::Multiply;
    // What is queued so far lands first; then every part in one go.
    SDL_RenderFlush(m_renderer);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
    const PixelRect bounds{0, 0, surface->w, surface->h};
    for (const CoverRun& run : cover.runs()) {
        // Cut to the surface, since the row loops below write without any bounds check.
        const PixelRect r = Intersect(run.rect, bounds);
        if (r.empty()) continue;
        const std::uint32_t red = run.rgba[0];
        const std::uint32_t green = run.rgba[1];
        const std::uint32_t blue = run.rgba[2];
        const std::uint32_t alpha = run.rgba[3];
        const bool opaque = !multiply && alpha == 255;
        std::uint32_t fill = 0;
        std::uint32_t keep = 0;
        std::array<std::uint32_t, 4> factors{};
        if (opaque) {
            fill = Place(red, layout.r) | Place(green, layout.g) | Place(blue, layout.b) | Place(255u, layout.a);
        } else if (multiply) {
            // The factor of each byte of a pixel: white (255) where no channel is.
            const std::uint32_t f = Place(red, layout.r) | Place(green, layout.g) | Place(blue, layout.b) |
                                    (0xffffffffu & ~(Place(0xffu, layout.r) | Place(0xffu, layout.g) | Place(0xffu, layout.b)));
            // Copying the word's bytes gives the factors in memory order, the order MultiplyRow
            // steps through, on either byte order. The run's alpha plays no part in multiplying,
            // as in SDL's own MOD mode.
            std::array<std::uint8_t, 4> bytes{};
            std::memcpy(bytes.data(), &f, 4);
            for (std::size_t c = 0; c < 4; ++c) factors[c] = bytes[c];
        } else {
            // The colour is multiplied by its alpha once per run, not per pixel. Red 200 at alpha
            // 128 adds 100 and keeps 127 parts in 255, so a pixel of 200 becomes 99 + 100 = 199.
            keep = 255u - alpha;
            fill = Place(red * alpha / 255u, layout.r) | Place(green * alpha / 255u, layout.g) |
                   Place(blue * alpha / 255u, layout.b) | Place(alpha, layout.a);
        }
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.y) * surface->pitch +
                    static_cast<std::ptrdiff_t>(r.x) * 4;
        for (int y = 0; y < r.height; ++y, row += surface->pitch) {
            auto* p = reinterpret_cast<std::uint32_t*>(row);
            if (opaque) {
                std::fill(p, p + r.width, fill);
            } else if (multiply) {
                MultiplyRow(p, r.width, factors);
            } else {
                BlendRow(p, r.width, keep, fill);
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Submits the runs in a single call, which spares a GPU renderer a separate fill for each.
// DrawFrame has lifted the scissor by now, so the runs are drawn uncut.
void SdlRenderer::DrawCoverGeometry(const TransitionCover& cover) {
    const std::vector<CoverRun>& runs = cover.runs();
    if (runs.empty()) return;
    // Clearing keeps the vectors' memory, so later frames of a transition seldom need to allocate.
    m_coverPoints.clear();
    m_coverColors.clear();
    m_coverIndices.clear();
    for (const CoverRun& run : runs) {
        // Two floats make one corner, so this is the index of the run's first corner: the second
        // run starts at 4 and uses 4, 5, 6 and 4, 6, 7.
        const int base = static_cast<int>(m_coverPoints.size() / 2);
        const float x0 = static_cast<float>(run.rect.x);
        const float y0 = static_cast<float>(run.rect.y);
        const float x1 = static_cast<float>(run.rect.right());
        const float y1 = static_cast<float>(run.rect.bottom());
        // Top-left, top-right, bottom-right, bottom-left; the indices below depend on this order,
        // and each corner needs its own copy of the run's colour.
        m_coverPoints.insert(m_coverPoints.end(), {x0, y0, x1, y0, x1, y1, x0, y1});
        for (int corner = 0; corner < 4; ++corner) m_coverColors.insert(m_coverColors.end(), run.rgba.begin(), run.rgba.end());
        m_coverIndices.insert(m_coverIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Without a texture, SDL takes the blend mode for geometry from the renderer's draw state.
    SDL_SetRenderDrawBlendMode(m_renderer, cover.blend() == CoverBlend::Multiply ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_BLEND);
    // The strides are in bytes: two floats from corner to corner and four bytes from colour to
    // colour. With no texture, no texture coordinates are passed.
    SDL_RenderGeometryRaw(m_renderer, nullptr, m_coverPoints.data(), 2 * static_cast<int>(sizeof(float)),
                          reinterpret_cast<const SDL_Color*>(m_coverColors.data()), 4, nullptr, 0,
                          static_cast<int>(m_coverPoints.size() / 2), m_coverIndices.data(),
                          static_cast<int>(m_coverIndices.size()), static_cast<int>(sizeof(int)));
}

}  // namespace orin::render
