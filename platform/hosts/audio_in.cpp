#include "platform/hosts/audio_in.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/devices/dsp_card.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ends_with_wav(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& ch : tail) ch = char(std::tolower(uint8_t(ch)));
    return tail == ".wav";
}

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// The source is made once per run, so each problem is said once.
void say(const std::string& what) {
    warn(what);
}

bool sdl_audio_ready(std::string& error) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    error = SDL_GetError();
    return false;
}

// ---------------------------------------------------------------- sources

using Source = SoundInput;
using Silence = SilentInput;

class Sine : public Source {
  public:
    Sine(double hz, double amplitude) : hz_(hz), amplitude_(amplitude) {}
    uint8_t sample(int64_t k) override {
        double v = 128.0 + amplitude_ * std::sin(2.0 * kPi * hz_ * double(k) / kDspInputRate);
        long r = std::lround(v);
        return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
    }

  private:
    double hz_, amplitude_;
};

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
        if (device_) SDL_CloseAudioDevice(device_);
        SDL_FreeWAV(original_);
    }

    bool open(std::string& error) {
        SDL_AudioSpec want = format_, have{};
        want.callback = &PlayedRecording::feed;
        want.userdata = this;
        want.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            error = SDL_GetError();
            return false;
        }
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
// samples, and re-anchors whenever it drifts out of that window.
class Capture : public Source {
  public:
    ~Capture() override {
        if (device_) SDL_CloseAudioDevice(device_);
    }

    bool open(const char* name, std::string& error) {
        SDL_AudioSpec want{}, have{};
        want.freq = kDspInputRate;
        want.format = AUDIO_U8;
        want.channels = 1;
        want.samples = 256;
        want.callback = &Capture::take;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
        if (!device_) {
            error = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    uint8_t sample(int64_t k) override {
        int64_t written = written_.load(std::memory_order_acquire);
        if (written == 0) return 128;
        int64_t newest = written - 1;
        int64_t i = k + offset_;
        if (i > newest || i < newest - kMaxLag) {
            offset_ = newest - kLag - k;
            i = k + offset_;
        }
        if (i < 0) return 128;
        return ring_[size_t(i % kRing)];
    }

  private:
    static constexpr int64_t kRing = 1 << 14;
    static constexpr int64_t kLag = kDspInputRate * 30 / 1000;
    static constexpr int64_t kMaxLag = kDspInputRate * 60 / 1000;

    static void take(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<Capture*>(self_ptr);
        int64_t w = self->written_.load(std::memory_order_relaxed);
        for (int i = 0; i < len; ++i) self->ring_[size_t((w + i) % kRing)] = stream[i];
        self->written_.store(w + len, std::memory_order_release);
    }

    SDL_AudioDeviceID device_ = 0;
    uint8_t ring_[kRing] = {};
    std::atomic<int64_t> written_{0};
    int64_t offset_ = 0;
};

}  // namespace

std::unique_ptr<SoundInput> open_sound_input(const std::string& text, bool live) {
    AudioSource source;
    std::string error;
    if (!parse_audio_in(text, source, error)) {
        say("--audio-in=" + text + ": " + error + "; the sound card hears silence");
        return std::make_unique<Silence>();
    }
    switch (source.kind) {
        case AudioSource::Silence:
            return std::make_unique<Silence>();
        case AudioSource::Sine:
            return std::make_unique<Sine>(source.hz, source.amplitude);
        case AudioSource::File: {
            std::vector<uint8_t> data;
            if (!load_wav_u8_mono(source.name, kDspInputRate, data, error)) {
                say("cannot read " + source.name + ": " + error + "; the sound card hears silence");
                return std::make_unique<Silence>();
            }
            if (!live) return std::make_unique<Recording>(std::move(data));
            // The user hears the file too; without an output device it is
            // still sampled, just not heard.
            SDL_AudioSpec wav{};
            Uint8* buf = nullptr;
            Uint32 len = 0;
            if (sdl_audio_ready(error) && SDL_LoadWAV(source.name.c_str(), &wav, &buf, &len)) {
                auto played = std::make_unique<PlayedRecording>(data, buf, len, wav);
                if (played->open(error)) return played;
            }
            say("cannot play " + source.name + " (" + error + "); it is sampled unheard");
            return std::make_unique<Recording>(std::move(data));
        }
        case AudioSource::Default:
        case AudioSource::Device: {
            // Headless runs never open host devices: the input is silent.
            if (!live) return std::make_unique<Silence>();
            const char* name = source.kind == AudioSource::Device ? source.name.c_str() : nullptr;
            if (sdl_audio_ready(error)) {
                auto capture = std::make_unique<Capture>();
                if (capture->open(name, error)) return capture;
            }
            std::string which =
                name ? "capture device \"" + source.name + "\"" : "sound capture device";
            say("no " + which + " (" + error + "); the sound card hears silence");
            return std::make_unique<Silence>();
        }
    }
    return std::make_unique<Silence>();
}

bool parse_audio_in(const std::string& text, AudioSource& out, std::string& error) {
    out = AudioSource{};
    if (text.empty() || text == "default") {
        out.kind = AudioSource::Default;
        return true;
    }
    if (text == "silence") {
        out.kind = AudioSource::Silence;
        return true;
    }
    if (text.rfind("sine:", 0) == 0) {
        std::string rest = text.substr(5);
        std::string hz = rest, amp;
        size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            hz = rest.substr(0, colon);
            amp = rest.substr(colon + 1);
        }
        out.kind = AudioSource::Sine;
        if (!parse_number(hz, out.hz) || out.hz < 0) {
            error = "sine needs a frequency in Hz: sine:HZ[:AMPLITUDE]";
            return false;
        }
        if (colon != std::string::npos &&
            (!parse_number(amp, out.amplitude) || out.amplitude < 0 || out.amplitude > 127)) {
            error = "the sine's amplitude is 0 to 127 sample steps";
            return false;
        }
        return true;
    }
    out.name = text;
    out.kind = ends_with_wav(text) ? AudioSource::File : AudioSource::Device;
    return true;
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
    return ok;
}

void audio_in_start() {
    Machine& m = machine();
    if (!m.dsp.input) m.dsp.input = open_sound_input(m.options.audio_in, m.host->live());
}

void audio_in_start(const std::string& source, bool live) {
    machine().dsp.input = open_sound_input(source, live);
}

uint8_t audio_in_sample(int64_t k) {
    Machine& m = machine();
    if (!m.dsp.input) audio_in_start();
    return m.dsp.input->sample(k);
}

void audio_in_shutdown() {
    machine().dsp.input.reset();
}

}  // namespace pc
