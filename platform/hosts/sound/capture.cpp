// SPDX-License-Identifier: MIT
// The sound card's input from a capture device through SDL; a sound server's
// source is opened by its own name too (server_sources.h).

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/hosts/sound/live_ring.h"
#include "platform/hosts/sound/sdl_audio.h"
#include "platform/hosts/sound/sdl_devices.h"
#include "platform/hosts/sound/server_sources.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// A capture device. Its callback fills a ring; the card reads a little
// behind the newest sample so that a burst of requests finds consecutive
// samples, and re-anchors whenever it drifts out of that window. A device
// that cannot be opened, or goes away (its server stopped, its hardware
// unplugged), is silence, said once; it is tried again once a second and
// heard again as soon as it is back.
class Capture : public SoundInput {
  public:
    explicit Capture(std::string name) : name_(std::move(name)) {}
    ~Capture() override { sdl_audio_close(device_); }

    bool open(std::string& error) {
        SDL_AudioSpec want = capture_format(), have{};
        want.callback = &Capture::take;
        want.userdata = this;
        written_.store(0, std::memory_order_relaxed);
        reader_ = LiveRingReader{};
        std::string source = name_.empty() ? "" : server_source_for(name_);
        if (source.empty()) {
            device_ =
                sdl_audio_open(name_.empty() ? nullptr : name_.c_str(), true, want, have, 0, error);
        } else {
            // A server's source is the default capture device of a client
            // that names it in PULSE_SOURCE when it connects; SDL connects
            // anew for each device it opens.
            const char* before = std::getenv("PULSE_SOURCE");
            std::string saved = before ? before : "";
            setenv("PULSE_SOURCE", source.c_str(), 1);
            device_ = sdl_audio_open(nullptr, true, want, have, 0, error);
            if (before)
                setenv("PULSE_SOURCE", saved.c_str(), 1);
            else
                unsetenv("PULSE_SOURCE");
        }
        if (!device_) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::string what() const {
        return name_.empty() ? "sound capture device" : "capture device \"" + name_ + "\"";
    }

    uint8_t sample(int64_t k) override {
        watch();
        return reader_.sample(k, ring_, kRing, written_.load(std::memory_order_acquire));
    }

  private:
    static constexpr int64_t kRing = 1 << 14;

    static void take(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<Capture*>(self_ptr);
        int64_t w = self->written_.load(std::memory_order_relaxed);
        for (int i = 0; i < len; ++i) self->ring_[size_t((w + i) % kRing)] = stream[i];
        self->written_.store(w + len, std::memory_order_release);
    }

    // Looks at the device a few times a second: a lost one is closed and
    // said; a missing one is tried again once a second.
    void watch() {
        double now = wall_seconds();
        if (now < next_look_) return;
        next_look_ = now + 0.1;
        if (device_) {
            if (!sdl_audio_lost(device_)) return;
            sdl_audio_close(device_);
            device_ = 0;
            written_.store(0, std::memory_order_relaxed);
            warn("the " + what() + " went away; the sound card hears silence until it is back");
            retry_at_ = now + 1;
            return;
        }
        if (now < retry_at_) return;
        retry_at_ = now + 1;
        std::string error;
        open(error);
    }

    std::string name_;  // empty: the default device
    SDL_AudioDeviceID device_ = 0;
    uint8_t ring_[kRing] = {};
    std::atomic<int64_t> written_{0};
    LiveRingReader reader_;
    double next_look_ = 0, retry_at_ = 0;
};

}  // namespace

SDL_AudioSpec capture_format() {
    SDL_AudioSpec format{};
    format.freq = kDspInputRate;
    format.format = AUDIO_U8;
    format.channels = 1;
    format.samples = 256;
    return format;
}

std::unique_ptr<SoundInput> SdlSoundDevices::capture(const std::string& name) {
    auto capture = std::make_unique<Capture>(name);
    std::string error;
    if (!capture->open(error)) {
        warn("no " + capture->what() + " (" + error + "); the sound card hears silence" +
             (name.empty() ? "" : " (--audio-in=list names the devices)"));
        // A screen saver's user never sees standard error: the picture says it.
        show_notice(kNoSoundInputNotice);
    }
    return capture;
}

}  // namespace pc
