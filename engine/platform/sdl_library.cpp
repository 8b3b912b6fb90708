// SDL's functions as the engine calls them, each forwarding to SDL opened at
// the first call (see sdl_library.h). The program never links SDL, so the
// dynamic loader maps none of SDL's libraries until a window, a sound device
// or an off-screen target is asked for. SDL's headers declare every function
// defined here: a signature that differed from the installed SDL's would not
// compile. A function the engine starts to call is added to the list below
// and defined with the others.

#include "engine/platform/sdl_library.h"

#include <SDL.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "engine/core/shared_library.h"

namespace orin::platform {
namespace {

// The list is expanded twice, once into the pointer members of SdlApi and once into the code that
// binds them, so one entry keeps both in step. The forwarding function is still written by hand:
// an entry without one compiles, but an engine call to that function would not link.
#define ORIN_SDL_FUNCTIONS(X)         \
    X(SDL_BuildAudioCVT)              \
    X(SDL_ConvertAudio)               \
    X(SDL_ConvertPixels)              \
    X(SDL_CreateRGBSurfaceWithFormat) \
    X(SDL_CreateRenderer)             \
    X(SDL_CreateSoftwareRenderer)     \
    X(SDL_CreateTexture)              \
    X(SDL_CreateWindow)               \
    X(SDL_DestroyRenderer)            \
    X(SDL_DestroyTexture)             \
    X(SDL_DestroyWindow)              \
    X(SDL_DisableScreenSaver)         \
    X(SDL_EnableScreenSaver)          \
    X(SDL_FreeSurface)                \
    X(SDL_GetCurrentVideoDriver)      \
    X(SDL_GetError)                   \
    X(SDL_GetKeyName)                 \
    X(SDL_GetModState)                \
    X(SDL_GetRendererInfo)            \
    X(SDL_GetRendererOutputSize)      \
    X(SDL_GetWindowFlags)             \
    X(SDL_GetWindowID)                \
    X(SDL_GetWindowSize)              \
    X(SDL_GetWindowSurface)           \
    X(SDL_InitSubSystem)              \
    X(SDL_IsScreenSaverEnabled)       \
    X(SDL_LockSurface)                \
    X(SDL_MapRGBA)                    \
    X(SDL_PollEvent)                  \
    X(SDL_PumpEvents)                 \
    X(SDL_PushEvent)                  \
    X(SDL_QuitSubSystem)              \
    X(SDL_RenderCopyExF)              \
    X(SDL_RenderCopyF)                \
    X(SDL_RenderFillRect)             \
    X(SDL_RenderFillRectF)            \
    X(SDL_RenderFlush)                \
    X(SDL_RenderGeometry)             \
    X(SDL_RenderGeometryRaw)          \
    X(SDL_RenderPresent)              \
    X(SDL_RenderReadPixels)           \
    X(SDL_RenderSetClipRect)          \
    X(SDL_RenderSetViewport)          \
    X(SDL_SetError)                   \
    X(SDL_SetRenderDrawBlendMode)     \
    X(SDL_SetRenderDrawColor)         \
    X(SDL_SetTextureAlphaMod)         \
    X(SDL_SetTextureBlendMode)        \
    X(SDL_SetTextureColorMod)         \
    X(SDL_SetTextureScaleMode)        \
    X(SDL_SetWindowFullscreen)        \
    X(SDL_SetWindowSize)              \
    X(SDL_TLSCleanup)                 \
    X(SDL_UnlockSurface)              \
    X(SDL_UpdateTexture)

// One pointer per listed function, null until it is bound. Each member has the same name as the
// global function, so the type is taken from `::name`, SDL's own declaration. `complete` is true
// only when every pointer was found.
struct SdlApi {
#define ORIN_SDL_POINTER(name) decltype(&::name) name = nullptr;
    ORIN_SDL_FUNCTIONS(ORIN_SDL_POINTER)
#undef ORIN_SDL_POINTER
    bool complete = false;
};

// Built on the first call and shared by Api and UnavailableText, so the error text comes from the
// same library object that the binding used.
SharedLibrary& Library() {
    static SharedLibrary library(kSdlLibraryName);
    return library;
}

// Set once the library has been tried (opened or not), so asking for the
// last error never opens SDL by itself.
std::atomic<bool> g_tried{false};

// Opens and binds once for the whole process. The initialisation of a local static runs in one
// thread while others wait, so no caller sees a half-filled table. A failed attempt is kept like a
// successful one and is not repeated.
const SdlApi& Api() {
    static const SdlApi api = [] {
        SdlApi a;
        SharedLibrary& l = Library();
        // Stops at the first missing function, which error() then names.
        a.complete = true;
// The && skips the remaining binds after a failure. If the third function is missing, the first
// two pointers are set and the rest stay null, so no pointer may be called before `complete` has
// been checked.
#define ORIN_SDL_BIND(name) a.complete = a.complete && l.Bind(a.name, #name);
        ORIN_SDL_FUNCTIONS(ORIN_SDL_BIND)
#undef ORIN_SDL_BIND
        g_tried.store(true, std::memory_order_release);
        // g_tried is already set here, slightly before `api` counts as initialised. A thread that
        // sees the flag this early simply waits inside Api() until the table is finished.
        return a;
    }();
    return api;
}

// The first call may load the library, so it can take much longer than later ones, which only read
// the finished table.
bool Ready() { return Api().complete; }

// SDL keeps its error text per thread; so do the calls made without SDL.
thread_local std::string t_error;

// Meant for use after Ready() has answered false, when the library object holds the reason.
std::string UnavailableText() { return "SDL is not available (" + Library().error() + ")"; }

// What a call returns without SDL, its reason kept for SDL_GetError.
template <class R>
R Unavailable(R value) {
    // Stored per thread so that the pointer SDL_GetError hands out stays good until this thread
    // stores another text. Callers name R explicitly, because nullptr alone would deduce nullptr_t
    // instead of the pointer type the forwarding call returns.
    t_error = UnavailableText();
    return value;
}

}  // namespace

// Lets a caller find out early whether SDL can be used. On success `error` is left as it was; on
// failure the reason goes only there and not into the text that SDL_GetError answers.
bool OpenSdlLibrary(std::string* error) {
    if (Ready()) return true;
    if (error) *error = UnavailableText();
    return false;
}

}  // namespace orin::platform

using orin::platform::Api;
using orin::platform::Ready;
using orin::platform::Unavailable;

extern "C" {

// Tests g_tried before Ready(), because Ready() alone would load SDL just to report that nothing
// has gone wrong. Before any attempt, or after a failed one, the answer is this thread's own text,
// which is empty if nothing was stored.
const char* SDL_GetError(void) {
    using namespace orin::platform;
    if (g_tried.load(std::memory_order_acquire) && Ready()) return Api().SDL_GetError();
    return t_error.c_str();
}

// A variable argument list can't be passed on to another variadic function, so the message is
// formatted here first.
int SDL_SetError(const char* fmt, ...) {
    using namespace orin::platform;
    // vsnprintf cuts longer messages to 1023 characters and always ends them with a zero.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The finished text goes in as an argument, not as the format. SDL_SetError("%d%% done", 50)
    // yields "50% done", and its percent sign would otherwise be read as the start of another
    // conversion.
    if (g_tried.load(std::memory_order_acquire) && Ready()) return Api().SDL_SetError("%s", text);
    // Answered by SDL_GetError only while SDL isn't loaded; after a successful load SDL's own text
    // is used.
    t_error = text;
    return -1;
}

// The pattern of the forwarding functions that return a value: without SDL they give a result the
// caller can handle and keep the reason for SDL_GetError. Here that is -1, SDL's usual failure
// code, so the normal error path also covers a missing library. The call must go through Api(),
// since the bare name would call this very function again.
int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
                      SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate) {
    return Ready()
               ? Api().SDL_BuildAudioCVT(cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate)
               : Unavailable<int>(-1);
}
int SDL_ConvertAudio(SDL_AudioCVT* cvt) { return Ready() ? Api().SDL_ConvertAudio(cvt) : Unavailable<int>(-1); }
int SDL_ConvertPixels(int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format,
                      void* dst, int dst_pitch) {
    return Ready() ? Api().SDL_ConvertPixels(width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch)
                   : Unavailable<int>(-1);
}
// Functions that create something answer null without SDL, just as SDL does when creation fails,
// so the caller's null check covers both cases.
SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth, Uint32 format) {
    return Ready() ? Api().SDL_CreateRGBSurfaceWithFormat(flags, width, height, depth, format)
                   : Unavailable<SDL_Surface*>(nullptr);
}
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    return Ready() ? Api().SDL_CreateRenderer(window, index, flags) : Unavailable<SDL_Renderer*>(nullptr);
}
SDL_Renderer* SDL_CreateSoftwareRenderer(SDL_Surface* surface) {
    return Ready() ? Api().SDL_CreateSoftwareRenderer(surface) : Unavailable<SDL_Renderer*>(nullptr);
}
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    return Ready() ? Api().SDL_CreateTexture(renderer, format, access, w, h) : Unavailable<SDL_Texture*>(nullptr);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return Ready() ? Api().SDL_CreateWindow(title, x, y, w, h, flags) : Unavailable<SDL_Window*>(nullptr);
}
// Functions without a result do nothing when SDL is missing and store no reason. Nothing is leaked
// by that, because the create functions here gave out only null. Like the others, this one tries
// to load SDL if nothing has done so before.
void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    if (Ready()) Api().SDL_DestroyRenderer(renderer);
}
void SDL_DestroyTexture(SDL_Texture* texture) {
    if (Ready()) Api().SDL_DestroyTexture(texture);
}
void SDL_DestroyWindow(SDL_Window* window) {
    if (Ready()) Api().SDL_DestroyWindow(window);
}
void SDL_DisableScreenSaver(void) {
    if (Ready()) Api().SDL_DisableScreenSaver();
}
void SDL_EnableScreenSaver(void) {
    if (Ready()) Api().SDL_EnableScreenSaver();
}
void SDL_FreeSurface(SDL_Surface* surface) {
    if (Ready()) Api().SDL_FreeSurface(surface);
}
const char* SDL_GetCurrentVideoDriver(void) {
    return Ready() ? Api().SDL_GetCurrentVideoDriver() : Unavailable<const char*>(nullptr);
}
// An empty string rather than null, so the result can be used as text without a check; SDL answers
// the same for a key without a name.
const char* SDL_GetKeyName(SDL_Keycode key) {
    return Ready() ? Api().SDL_GetKeyName(key) : Unavailable<const char*>("");
}
SDL_Keymod SDL_GetModState(void) { return Ready() ? Api().SDL_GetModState() : Unavailable<SDL_Keymod>(KMOD_NONE); }
// On -1 `info` has not been written, so its fields mean nothing.
int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info) {
    return Ready() ? Api().SDL_GetRendererInfo(renderer, info) : Unavailable<int>(-1);
}
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    return Ready() ? Api().SDL_GetRendererOutputSize(renderer, w, h) : Unavailable<int>(-1);
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    return Ready() ? Api().SDL_GetWindowFlags(window) : Unavailable<Uint32>(0);
}
Uint32 SDL_GetWindowID(SDL_Window* window) { return Ready() ? Api().SDL_GetWindowID(window) : Unavailable<Uint32>(0); }
// Has no way to report failure: without SDL, `w` and `h` keep whatever the caller put there, so
// they need starting values.
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    if (Ready()) Api().SDL_GetWindowSize(window, w, h);
}
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    return Ready() ? Api().SDL_GetWindowSurface(window) : Unavailable<SDL_Surface*>(nullptr);
}
// Often where a missing library shows first. Ready() tries to load it and fails, Unavailable
// stores "SDL is not available (...)" and -1 comes back. A following SDL_GetError finds g_tried
// set but Ready() false, and answers that stored text.
int SDL_InitSubSystem(Uint32 flags) { return Ready() ? Api().SDL_InitSubSystem(flags) : Unavailable<int>(-1); }
SDL_bool SDL_IsScreenSaverEnabled(void) {
    return Ready() ? Api().SDL_IsScreenSaverEnabled() : Unavailable<SDL_bool>(SDL_FALSE);
}
// After -1 the surface is not locked, so its pixels must not be touched and no unlock is due.
int SDL_LockSurface(SDL_Surface* surface) { return Ready() ? Api().SDL_LockSurface(surface) : Unavailable<int>(-1); }
Uint32 SDL_MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return Ready() ? Api().SDL_MapRGBA(format, r, g, b, a) : Unavailable<Uint32>(0);
}
// 0 means that no event is waiting, so a loop that polls until the queue is empty ends at once
// without SDL. `event` is then left unwritten.
int SDL_PollEvent(SDL_Event* event) { return Ready() ? Api().SDL_PollEvent(event) : Unavailable<int>(0); }
void SDL_PumpEvents(void) {
    if (Ready()) Api().SDL_PumpEvents();
}
int SDL_PushEvent(SDL_Event* event) { return Ready() ? Api().SDL_PushEvent(event) : Unavailable<int>(-1); }
// Quitting before anything else has used SDL still loads the library, because only SDL_GetError
// and SDL_SetError look at g_tried first.
void SDL_QuitSubSystem(Uint32 flags) {
    if (Ready()) Api().SDL_QuitSubSystem(flags);
}
int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect,
                      const double angle, const SDL_FPoint* center, const SDL_RendererFlip flip) {
    return Ready() ? Api().SDL_RenderCopyExF(renderer, texture, srcrect, dstrect, angle, center, flip)
                   : Unavailable<int>(-1);
}
int SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_FRect* dstrect) {
    return Ready() ? Api().SDL_RenderCopyF(renderer, texture, srcrect, dstrect) : Unavailable<int>(-1);
}
int SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    return Ready() ? Api().SDL_RenderFillRect(renderer, rect) : Unavailable<int>(-1);
}
int SDL_RenderFillRectF(SDL_Renderer* renderer, const SDL_FRect* rect) {
    return Ready() ? Api().SDL_RenderFillRectF(renderer, rect) : Unavailable<int>(-1);
}
int SDL_RenderFlush(SDL_Renderer* renderer) { return Ready() ? Api().SDL_RenderFlush(renderer) : Unavailable<int>(-1); }
int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
                       const int* indices, int num_indices) {
    return Ready() ? Api().SDL_RenderGeometry(renderer, texture, vertices, num_vertices, indices, num_indices)
                   : Unavailable<int>(-1);
}
int SDL_RenderGeometryRaw(SDL_Renderer* renderer, SDL_Texture* texture, const float* xy, int xy_stride,
                          const SDL_Color* color, int color_stride, const float* uv, int uv_stride, int num_vertices,
                          const void* indices, int num_indices, int size_indices) {
    return Ready() ? Api().SDL_RenderGeometryRaw(renderer, texture, xy, xy_stride, color, color_stride, uv, uv_stride,
                                                 num_vertices, indices, num_indices, size_indices)
                   : Unavailable<int>(-1);
}
void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (Ready()) Api().SDL_RenderPresent(renderer);
}
// On -1 without SDL the buffer keeps its old content, so the result has to be checked before the
// pixels are used.
int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch) {
    return Ready() ? Api().SDL_RenderReadPixels(renderer, rect, format, pixels, pitch) : Unavailable<int>(-1);
}
int SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    return Ready() ? Api().SDL_RenderSetClipRect(renderer, rect) : Unavailable<int>(-1);
}
int SDL_RenderSetViewport(SDL_Renderer* renderer, const SDL_Rect* rect) {
    return Ready() ? Api().SDL_RenderSetViewport(renderer, rect) : Unavailable<int>(-1);
}
int SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blendMode) {
    return Ready() ? Api().SDL_SetRenderDrawBlendMode(renderer, blendMode) : Unavailable<int>(-1);
}
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return Ready() ? Api().SDL_SetRenderDrawColor(renderer, r, g, b, a) : Unavailable<int>(-1);
}
int SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
    return Ready() ? Api().SDL_SetTextureAlphaMod(texture, alpha) : Unavailable<int>(-1);
}
int SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode) {
    return Ready() ? Api().SDL_SetTextureBlendMode(texture, blendMode) : Unavailable<int>(-1);
}
int SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
    return Ready() ? Api().SDL_SetTextureColorMod(texture, r, g, b) : Unavailable<int>(-1);
}
int SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode) {
    return Ready() ? Api().SDL_SetTextureScaleMode(texture, scaleMode) : Unavailable<int>(-1);
}
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return Ready() ? Api().SDL_SetWindowFullscreen(window, flags) : Unavailable<int>(-1);
}
void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    if (Ready()) Api().SDL_SetWindowSize(window, w, h);
}
// Frees what SDL itself keeps for the calling thread. t_error is not part of that; the C++ runtime
// destroys it when the thread ends.
void SDL_TLSCleanup(void) {
    if (Ready()) Api().SDL_TLSCleanup();
}
void SDL_UnlockSurface(SDL_Surface* surface) {
    if (Ready()) Api().SDL_UnlockSurface(surface);
}
// Without SDL the pixels are not read, and -1 tells the caller that nothing was uploaded.
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    return Ready() ? Api().SDL_UpdateTexture(texture, rect, pixels, pitch) : Unavailable<int>(-1);
}

}  // extern "C"
