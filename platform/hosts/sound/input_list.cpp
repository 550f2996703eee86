// SPDX-License-Identifier: MIT
// --audio-in=list: the capture devices by the names --audio-in takes.

#include <vector>

#include "platform/hosts/sound/sdl_audio.h"
#include "platform/hosts/sound/sdl_devices.h"
#include "platform/hosts/sound/server_sources.h"
#include "platform/hosts/sound/sound_start.h"
#include "platform/machine/machine.h"

namespace pc {

int list_sound_inputs(std::FILE* out) {
    std::string error;
    if (!sdl_audio_start(error)) {
        warn("no sound capture devices (" + error + ")");
        return 0;
    }
    // The default device is listed when it opens.
    SDL_AudioSpec want = capture_format(), have{};
    if (SDL_AudioDeviceID trial = sdl_audio_open(nullptr, true, want, have, 0, error)) {
        sdl_audio_close(trial);
        std::fprintf(out, "default\tthe default capture device\n");
    }
    std::vector<ServerSource> sources;
    if (sdl_audio_on_sound_server()) sources = server_sources();
    int listed = error.empty() ? 1 : 0;
    if (!sources.empty())
        std::fprintf(out, "@DEFAULT_MONITOR@\twhat the default output plays (its monitor)\n");
    for (const ServerSource& s : sources)
        std::fprintf(out, "%s\t%s\n", s.name.c_str(), s.description.c_str());
    listed += int(sources.size());
    // SDL's own names, but for the sources above that SDL shows by their
    // description.
    int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i) {
        const char* d = SDL_GetAudioDeviceName(i, 1);
        if (!d) continue;
        bool shown = false;
        for (const ServerSource& s : sources) shown = shown || s.description == d;
        if (!shown) std::fprintf(out, "%s\tcapture device\n", d);
        listed += shown ? 0 : 1;
    }
    if (listed == 0) warn("no sound capture devices (" + error + ")");
    return std::fflush(out) == 0 ? 0 : 74;
}

}  // namespace pc
