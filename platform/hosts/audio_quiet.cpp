#include "platform/hosts/audio_quiet.h"

#include <dlfcn.h>

namespace pc {

namespace {

// ALSA's error handler type: file, line, function, error, format, ....
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void alsa_silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_audio_libraries() {
    static bool done = false;
    if (done) return;
    done = true;
    // SDL loads the same library by the same name when it tries ALSA, so the
    // handler set here is the one its calls report to. Where there is no
    // ALSA library there is nothing to quieten.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(alsa_silent);
    // Kept open: the handler lives in the library's state.
}

}  // namespace pc
