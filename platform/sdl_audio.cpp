// SDL's audio started quietly, for the speaker and the sound input.
//
// Two kinds of noise come out of the libraries under SDL when there is no
// sound server and no card: ALSA's error handler prints "ALSA lib ..." lines
// (eight of them for one failed open, and again whenever SDL's device
// watcher asks ALSA for its devices), and the other back ends print a line
// or two while they connect. ALSA's lines are stopped at their source for
// the whole run: libasound, loaded here before SDL loads it (the same copy
// then serves SDL), gets a handler that drops them. ALSA is looked up at run
// time, as SDL does, so the build needs no ALSA headers and a machine
// without ALSA loses nothing. The rest only ever speak while SDL starts,
// opens or closes a device, so standard error points at /dev/null just for
// those calls. Redirecting alone would miss ALSA's later lines from SDL's
// threads; ALSA's handler alone would miss the other libraries.

#include "platform/sdl_audio.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/machine.h"

namespace pc {

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);

void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    auto set_handler =
        reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(&drop_alsa_message);
    // The library stays loaded: SDL uses this copy, handler and all.
}

struct State {
    bool tried = false;
    bool ok = false;
    std::string error;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

namespace detail {

int quiet_begin() {
    std::fflush(stderr);
    int saved = dup(2);
    if (saved < 0) return -1;
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
        close(saved);
        return -1;
    }
    dup2(null, 2);
    close(null);
    return saved;
}

void quiet_end(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

}  // namespace detail

void audio_warn(const std::string& what) {
    const std::string& program = machine().program;
    std::fprintf(stderr, "%s: %s\n", program.empty() ? "mode13" : program.c_str(), what.c_str());
}

bool sdl_audio_start(std::string& error) {
    State& s = state();
    if (!s.tried) {
        s.tried = true;
        silence_alsa();
        s.ok = sdl_audio_quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
        if (!s.ok) s.error = SDL_GetError();
    }
    if (!s.ok) error = s.error;
    return s.ok;
}

SDL_AudioDeviceID sdl_audio_open(const char* name, bool capture, const SDL_AudioSpec& want,
                                 SDL_AudioSpec& have, int allowed_changes, std::string& error) {
    if (!sdl_audio_start(error)) return 0;
    SDL_AudioDeviceID device = sdl_audio_quietly(
        [&] { return SDL_OpenAudioDevice(name, capture ? 1 : 0, &want, &have, allowed_changes); });
    if (!device) error = SDL_GetError();
    return device;
}

void sdl_audio_close(SDL_AudioDeviceID device) {
    if (device) sdl_audio_quietly([&] { SDL_CloseAudioDevice(device); });
}

bool sdl_audio_lost(SDL_AudioDeviceID device) {
    return device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

bool sdl_audio_on_sound_server() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::strcmp(driver, "pulseaudio") == 0;
}

}  // namespace pc
