// SPDX-License-Identifier: MIT
// SDL's audio started quietly, for the speaker and the sound input.
//
// With no sound server and no card, the libraries under SDL talk on
// standard error: ALSA's error handler prints eight "ALSA lib ..." lines for
// one failed open, and the other back ends a line or two while they
// connect. Two measures, each covering what the other cannot:
// - Standard error points at /dev/null while SDL starts, opens or closes a
//   device: every library is quiet in the calls where they all talk.
// - ALSA can also speak later, from SDL's audio threads, while a device
//   plays or records and fails under it, outside any call of ours. So
//   libasound, loaded here before SDL loads it (SDL then uses this same
//   copy), gets an error handler that drops its lines for the whole run.
//   It is looked up at run time, as SDL does, so the build needs no ALSA
//   headers and a machine without ALSA loses nothing.
// Redirecting standard error for the whole run instead would also hide our
// own messages and the sanitizers' reports.

#include "platform/hosts/sound/sdl_audio.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/hosts/sound/server_sources.h"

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

bool sdl_audio_start(std::string& error) {
    State& s = state();
    if (!s.tried) {
        s.tried = true;
        silence_alsa();
        shun_silent_sound_server();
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
