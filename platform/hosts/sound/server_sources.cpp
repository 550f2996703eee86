#include "platform/hosts/sound/server_sources.h"

#include <SDL.h>
#include <unistd.h>

#ifdef MODE13_HAVE_PULSE
#include <pulse/pulseaudio.h>
#endif

#include "platform/hosts/sound/sdl_audio.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

bool is_sdl_capture_device(const std::string& name) {
    int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i) {
        const char* d = SDL_GetAudioDeviceName(i, 1);
        if (d && name == d) return true;
    }
    return false;
}

}  // namespace

std::vector<ServerSource> server_sources() {
    std::vector<ServerSource> found;
#ifdef MODE13_HAVE_PULSE
    sdl_audio_quietly([&] {
        pa_mainloop* loop = pa_mainloop_new();
        if (!loop) return;
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "mode13");
        // A server that does not answer within two seconds is no server.
        double give_up = wall_seconds() + 2;
        auto turn = [&] {
            pa_mainloop_iterate(loop, 0, nullptr);
            if (wall_seconds() > give_up) return false;
            usleep(1000);
            return true;
        };
        if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            pa_context_state_t state;
            while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY &&
                   PA_CONTEXT_IS_GOOD(state) && turn()) {
            }
            if (state == PA_CONTEXT_READY) {
                auto take = [](pa_context*, const pa_source_info* info, int eol, void* user) {
                    if (eol || !info) return;
                    static_cast<std::vector<ServerSource>*>(user)->push_back(
                        {info->name ? info->name : "", info->description ? info->description : ""});
                };
                pa_operation* op = pa_context_get_source_info_list(context, take, &found);
                while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING && turn()) {
                }
                if (op) pa_operation_unref(op);
            }
            pa_context_disconnect(context);
        }
        if (context) pa_context_unref(context);
        pa_mainloop_free(loop);
    });
#endif
    return found;
}

std::string server_source_for(const std::string& name) {
    std::string error;
    if (!sdl_audio_start(error) || !sdl_audio_on_sound_server()) return "";
    // The server's own aliases: @DEFAULT_MONITOR@ (the default sink's
    // monitor), @DEFAULT_SOURCE@.
    if (name.size() > 2 && name.front() == '@' && name.back() == '@') return name;
#ifdef MODE13_HAVE_PULSE
    std::vector<ServerSource> sources = server_sources();
    for (const ServerSource& s : sources)
        if (s.name == name) return s.name;
    for (const ServerSource& s : sources)
        if (s.description == name) return s.name;
    if (!sources.empty()) return "";
#endif
    return is_sdl_capture_device(name) ? "" : name;
}

}  // namespace pc
