#include "platform/hosts/audio_in.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef MODE13_HAVE_PULSE
#include <pulse/pulseaudio.h>
#endif

#include "platform/devices/dsp_card.h"
#include "platform/hosts/sdl_audio.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// The source is made once per run, so each problem is said once.
void say(const std::string& what) {
    warn(what);
}

// ------------------------------------------------------- the sound server

struct ServerSource {
    std::string name, description;
};

// The sources of the PulseAudio server SDL talks to (PulseAudio itself or
// PipeWire's), monitors included; empty when there is none or it cannot be
// asked. SDL lists only the sources that are not monitors, and by their
// descriptions; the server's own tools show these names.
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

bool is_sdl_capture_device(const std::string& name) {
    int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i) {
        const char* d = SDL_GetAudioDeviceName(i, 1);
        if (d && name == d) return true;
    }
    return false;
}

// The server's name for a capture device given by the user: a source name
// as it is, or SDL's description of a source. Empty when SDL should open
// the name itself. Without a way to ask the server, a name SDL does not
// know is taken for a source name: opening it says whether it is one.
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

// ---------------------------------------------------------------- sources

using Source = SoundInput;
using Silence = SilentInput;

// A whole recording at the card's rate; silence after its end. Headless runs
// read it by sample number alone.
class Recording : public Source {
  public:
    explicit Recording(std::vector<uint8_t> data) : data_(std::move(data)) {}
    uint8_t sample(int64_t k) override {
        int64_t i = k + offset_;
        if (i < 0 || i >= int64_t(data_.size())) return 128;
        return data_[size_t(i)];
    }

  protected:
    std::vector<uint8_t> data_;
    int64_t offset_ = 0;  // recording sample = card sample + offset
};

// A recording that the user hears while the card samples it: the file plays
// through an output device, and the card reads the part that is playing.
class PlayedRecording : public Recording {
  public:
    PlayedRecording(std::vector<uint8_t> data, Uint8* original, Uint32 length, SDL_AudioSpec format)
        : Recording(std::move(data)), original_(original), length_(length), format_(format) {}

    ~PlayedRecording() override {
        sdl_audio_close(device_);
        SDL_FreeWAV(original_);
    }

    bool open(std::string& error) {
        SDL_AudioSpec want = format_, have{};
        want.callback = &PlayedRecording::feed;
        want.userdata = this;
        want.samples = 1024;
        device_ = sdl_audio_open(nullptr, false, want, have, 0, error);
        if (!device_) return false;
        frame_bytes_ = (SDL_AUDIO_BITSIZE(format_.format) / 8) * format_.channels;
        buffer_frames_ = have.samples;
        return true;
    }

    uint8_t sample(int64_t k) override {
        if (!started_) {
            started_ = true;
            offset_ = -k;
            SDL_PauseAudioDevice(device_, 0);
        } else {
            // Where playback is now, in card samples: the position at the
            // last device callback moved on by the wall time since.
            int64_t bytes = played_bytes_.load(std::memory_order_acquire);
            double at = fed_at_.load(std::memory_order_acquire);
            if (at > 0) {
                double frames = double(bytes / frame_bytes_) +
                                (wall_seconds() - at) * format_.freq - double(buffer_frames_);
                if (frames < 0) frames = 0;
                int64_t playing = int64_t(frames * kDspInputRate / format_.freq);
                int64_t drift = k + offset_ - playing;
                if (drift > kTolerance || drift < -kTolerance) offset_ = playing - k;
            }
        }
        return Recording::sample(k);
    }

  private:
    static constexpr int64_t kTolerance = kDspInputRate * 60 / 1000;

    static void feed(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<PlayedRecording*>(self_ptr);
        int64_t at = self->played_bytes_.load(std::memory_order_relaxed);
        int64_t left = int64_t(self->length_) - at;
        int n = left < len ? int(left > 0 ? left : 0) : len;
        if (n > 0) std::memcpy(stream, self->original_ + at, size_t(n));
        if (n < len) std::memset(stream + n, self->format_.silence, size_t(len - n));
        self->played_bytes_.store(at + len, std::memory_order_release);
        self->fed_at_.store(wall_seconds(), std::memory_order_release);
    }

    Uint8* original_;
    Uint32 length_;
    SDL_AudioSpec format_;
    SDL_AudioDeviceID device_ = 0;
    int frame_bytes_ = 1;
    int buffer_frames_ = 0;  // the device's buffer: handed over, not yet heard
    bool started_ = false;
    std::atomic<int64_t> played_bytes_{0};
    std::atomic<double> fed_at_{0};
};

// A capture device. Its callback fills a ring; the card reads a little
// behind the newest sample so that a burst of requests finds consecutive
// samples, and re-anchors whenever it drifts out of that window. A device
// that cannot be opened, or goes away (its server stopped, its hardware
// unplugged), is silence, said once; it is tried again once a second and
// heard again as soon as it is back.
class Capture : public Source {
  public:
    explicit Capture(std::string name) : name_(std::move(name)) {}
    ~Capture() override { sdl_audio_close(device_); }

    bool open(std::string& error) {
        SDL_AudioSpec want{}, have{};
        want.freq = kDspInputRate;
        want.format = AUDIO_U8;
        want.channels = 1;
        want.samples = 256;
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
            say("the " + what() + " went away; the sound card hears silence until it is back");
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

// What --audio-in's file held, loaded when the option was checked.
struct Loaded {
    std::string path;
    std::vector<uint8_t> data;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

}  // namespace

std::unique_ptr<SoundInput> open_sound_input(const std::string& text, bool live) {
    AudioSource source;
    if (auto generated = open_generated_input(text, source)) return generated;
    std::string error;
    switch (source.kind) {
        case AudioSource::List:
        case AudioSource::Silence:
        case AudioSource::Sine:
            break;
        case AudioSource::File: {
            std::vector<uint8_t> data;
            if (loaded().path == source.name && !loaded().data.empty()) {
                data = loaded().data;
            } else if (!load_wav_u8_mono(source.name, kDspInputRate, data, error)) {
                say("cannot read " + source.name + ": " + error + "; the sound card hears silence");
                return std::make_unique<Silence>();
            }
            if (!live) return std::make_unique<Recording>(std::move(data));
            // The user hears the file too; without an output device it is
            // still sampled, just not heard.
            SDL_AudioSpec wav{};
            Uint8* buf = nullptr;
            Uint32 len = 0;
            if (sdl_audio_start(error) && SDL_LoadWAV(source.name.c_str(), &wav, &buf, &len)) {
                auto played = std::make_unique<PlayedRecording>(data, buf, len, wav);
                if (played->open(error)) return played;
            } else if (error.empty()) {
                error = SDL_GetError();
            }
            say("cannot play " + source.name + " (" + error + "); it is sampled unheard");
            return std::make_unique<Recording>(std::move(data));
        }
        case AudioSource::Default:
        case AudioSource::Device: {
            // Headless runs never open host devices: the input is silent.
            if (!live) return std::make_unique<Silence>();
            auto capture = std::make_unique<Capture>(
                source.kind == AudioSource::Device ? source.name : std::string());
            if (!capture->open(error))
                say("no " + capture->what() + " (" + error + "); the sound card hears silence" +
                    (source.kind == AudioSource::Device ? " (--audio-in=list names the devices)"
                                                        : ""));
            return capture;
        }
    }
    return std::make_unique<Silence>();
}

bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error) {
    SDL_AudioSpec wav_format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav_format, &buf, &len)) {
        error = SDL_GetError();
        return false;
    }
    if (len == 0 || !buf) {
        SDL_FreeWAV(buf);
        error = "the WAV file has no samples";
        return false;
    }
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                                  AUDIO_U8, 1, rate);
    bool ok = built >= 0;
    if (ok) {
        std::vector<uint8_t> work(size_t(len) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = int(len);
        ok = built == 0 || SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            work.resize(size_t(built == 0 ? int(len) : cvt.len_cvt));
            out = std::move(work);
        }
    }
    SDL_FreeWAV(buf);
    if (!ok) error = SDL_GetError();
    if (ok && out.empty()) {
        error = "the WAV file has no samples";
        return false;
    }
    return ok;
}

bool audio_in_check(const std::string& text, std::string& error) {
    AudioSource source;
    if (!parse_audio_in(text, source, error)) {
        error = text + ": " + error;
        return false;
    }
    if (source.kind != AudioSource::File) return true;
    Loaded& l = loaded();
    l.path = source.name;
    l.data.clear();
    std::string why;
    if (!load_wav_u8_mono(source.name, kDspInputRate, l.data, why)) {
        l.path.clear();
        error = source.name + ": " + why;
        return false;
    }
    return true;
}

int audio_in_list(std::FILE* out) {
    std::string error;
    if (!sdl_audio_start(error)) {
        say("no sound capture devices (" + error + ")");
        return 0;
    }
    // The default device is listed when it opens.
    SDL_AudioSpec want{}, have{};
    want.freq = kDspInputRate;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = 256;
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
    if (listed == 0) say("no sound capture devices (" + error + ")");
    return std::fflush(out) == 0 ? 0 : 74;
}

}  // namespace pc
