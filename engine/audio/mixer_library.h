#pragma once
// The sound mixer library is opened when the game first opens its audio
// device, not at process start (see mixer_library.cpp). The window front
// end starts opening it in the background as the program begins, so the
// device finds it ready.

#include <string>

namespace orin::audio {

// Starts opening the mixer library on a thread of its own.
void PreloadMixerLibrary();
// Opens it now if it is not yet; false with `error` when it cannot be had.
bool OpenMixerLibrary(std::string* error);

}  // namespace orin::audio
