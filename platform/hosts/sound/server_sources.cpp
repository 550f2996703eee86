// SPDX-License-Identifier: MIT
#include "platform/hosts/sound/server_sources.h"

#include <SDL.h>

#include <cstdlib>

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

#ifdef MODE13_HAVE_PULSE
namespace {

// A connection to the sound server that never blocks: libpulse on a
// mainloop of its own, turned without waiting until a deadline.
class ServerLink {
  public:
    explicit ServerLink(double wait_s) : give_up_(wall_seconds() + wait_s) {
        loop_ = pa_mainloop_new();
        if (loop_) context_ = pa_context_new(pa_mainloop_get_api(loop_), "mode13");
    }
    ~ServerLink() {
        if (context_) {
            if (connected_) pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // Connects (never starting a server); the context's state once it is
    // ready, has failed, or the time is up (then still connecting).
    pa_context_state_t connect() {
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return PA_CONTEXT_FAILED;
        connected_ = true;
        pa_context_state_t state;
        while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
               PA_CONTEXT_IS_GOOD(state) && turn()) {
        }
        return state;
    }

    // Waits for an operation to finish, or the time to be up; takes it.
    void finish(pa_operation* op) {
        while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING && turn()) {
        }
        if (op) pa_operation_unref(op);
    }

    pa_context* context() const { return context_; }

  private:
    // Handles what has come, waiting for more at most until the deadline;
    // false once the time is up.
    bool turn() {
        double left = give_up_ - wall_seconds();
        if (left <= 0) return false;
        if (pa_mainloop_prepare(loop_, int(left * 1e6) + 1) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0)
            return false;
        return true;
    }

    double give_up_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool connected_ = false;
};

}  // namespace
#endif

void shun_silent_sound_server() {
#ifdef MODE13_HAVE_PULSE
    static bool done = false;
    if (done) return;
    done = true;
    pa_context_state_t state = sdl_audio_quietly([] { return ServerLink(0.5).connect(); });
    // Still connecting: the server took the connection and said nothing.
    // Every client of it in this process then finds no server at once.
    if (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY)
        setenv("PULSE_SERVER", kNoSoundServer, 1);
#endif
}

std::vector<ServerSource> server_sources() {
    std::vector<ServerSource> found;
#ifdef MODE13_HAVE_PULSE
    sdl_audio_quietly([&] {
        // A server that does not answer within two seconds is no server.
        ServerLink link(2);
        if (link.connect() != PA_CONTEXT_READY) return;
        auto take = [](pa_context*, const pa_source_info* info, int eol, void* user) {
            if (eol || !info) return;
            static_cast<std::vector<ServerSource>*>(user)->push_back(
                {info->name ? info->name : "", info->description ? info->description : ""});
        };
        link.finish(pa_context_get_source_info_list(link.context(), take, &found));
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
