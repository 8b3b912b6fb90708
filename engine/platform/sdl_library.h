#pragma once
// SDL is opened when the game first asks it for something (a window, a
// sound device, an off-screen target), not at process start: SDL brings some
// forty libraries of its own (the display servers, the sound servers, their
// codecs), and the dynamic loader would otherwise map them all before the
// first frame even where nothing is drawn (the terminal and script front
// ends). The SDL functions the engine calls are defined in sdl_library.cpp
// under SDL's own names, each forwarding to the library opened at the first
// call, so the code that uses SDL includes SDL's headers and calls SDL as it
// always does; SDL is never linked.
//
// Without a usable SDL (not installed, or missing a function the engine
// calls) every such call fails as SDL's own calls fail: the call that starts
// SDL (SDL_InitSubSystem) returns -1, the calls that make things return
// nullptr, and SDL_GetError says which library could not be had and why.

#include <string>

namespace orin::platform {

// SDL's file name as the system names it.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Opens SDL now if it is not yet; false with `error` when it cannot be had
// (which stays so for the process).
bool OpenSdlLibrary(std::string* error);

}  // namespace orin::platform
