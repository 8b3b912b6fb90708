// The mixer functions the audio backend calls, each forwarding to the mixer
// library opened at the first call. Not linking the mixer keeps its decoder
// and synthesiser libraries (some forty of them) out of the process until
// sound is first opened: the terminal and script front ends never load them.

#include "engine/audio/mixer_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/shared_library.h"

namespace orin::audio {
namespace {

struct MixerApi {
    decltype(&::Mix_Init) init = nullptr;
    decltype(&::Mix_Quit) quit = nullptr;
    decltype(&::Mix_OpenAudio) openAudio = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_LoadWAV) loadWav = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_QuerySpec) querySpec = nullptr;
    decltype(&::Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    bool complete = false;
};

SharedLibrary& Library() {
    static SharedLibrary library("libSDL2_mixer-2.0.so.0");
    return library;
}

const MixerApi& Api() {
    static const MixerApi api = [] {
        MixerApi a;
        SharedLibrary& l = Library();
        a.complete = l.Bind(a.init, "Mix_Init") && l.Bind(a.quit, "Mix_Quit") &&
                     l.Bind(a.openAudio, "Mix_OpenAudio") && l.Bind(a.closeAudio, "Mix_CloseAudio") &&
                     l.Bind(a.allocateChannels, "Mix_AllocateChannels") && l.Bind(a.loadWav, "Mix_LoadWAV") &&
                     l.Bind(a.freeChunk, "Mix_FreeChunk") && l.Bind(a.playChannel, "Mix_PlayChannel") &&
                     l.Bind(a.haltChannel, "Mix_HaltChannel") && l.Bind(a.volume, "Mix_Volume") &&
                     l.Bind(a.playing, "Mix_Playing") && l.Bind(a.querySpec, "Mix_QuerySpec") &&
                     l.Bind(a.quickLoadRaw, "Mix_QuickLoad_RAW");
        return a;
    }();
    return api;
}

}  // namespace

void PreloadMixerLibrary() { Library().OpenInBackground(); }

bool OpenMixerLibrary(std::string* error) {
    if (Api().complete) return true;
    if (error) *error = Library().error();
    return false;
}

}  // namespace orin::audio

// The backend opens the library (OpenMixerLibrary) before any of these is
// called; without it, each does nothing and says it failed.
using orin::audio::Api;

extern "C" {

int Mix_Init(int flags) {
    if (!Api().complete) return 0;
    return Api().init(flags);
}
void Mix_Quit(void) {
    if (Api().complete) Api().quit();
}
int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    if (!Api().complete) return SDL_SetError("the sound mixer library is not available");
    return Api().openAudio(frequency, format, channels, chunksize);
}
void Mix_CloseAudio(void) {
    if (Api().complete) Api().closeAudio();
}
int Mix_AllocateChannels(int numchans) { return Api().complete ? Api().allocateChannels(numchans) : 0; }
Mix_Chunk* Mix_LoadWAV(const char* file) {
    if (!Api().complete) {
        SDL_SetError("the sound mixer library is not available");
        return nullptr;
    }
    return Api().loadWav(file);
}
void Mix_FreeChunk(Mix_Chunk* chunk) {
    if (Api().complete) Api().freeChunk(chunk);
}
int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    return Api().complete ? Api().playChannel(channel, chunk, loops) : -1;
}
int Mix_HaltChannel(int channel) { return Api().complete ? Api().haltChannel(channel) : 0; }
int Mix_Volume(int channel, int volume) { return Api().complete ? Api().volume(channel, volume) : 0; }
int Mix_Playing(int channel) { return Api().complete ? Api().playing(channel) : 0; }
int Mix_QuerySpec(int* frequency, Uint16* format, int* channels) {
    return Api().complete ? Api().querySpec(frequency, format, channels) : 0;
}
Mix_Chunk* Mix_QuickLoad_RAW(Uint8* mem, Uint32 len) {
    if (!Api().complete) {
        SDL_SetError("the sound mixer library is not available");
        return nullptr;
    }
    return Api().quickLoadRaw(mem, len);
}

}  // extern "C"
