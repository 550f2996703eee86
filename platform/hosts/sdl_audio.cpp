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

#include "platform/hosts/sdl_audio.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine/machine.h"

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

namespace {
constexpr int kRate = 44100;
}

SdlSpeaker::~SdlSpeaker() {
    sdl_audio_close(device_);
}

// A device that goes away (its sound server stopped) is opened again at a
// later tone, at most once a second. No device at the first tone leaves the
// speaker silent for the run without a word: the beeps are a small part of
// a program, and a screen saver's terminal or log is no place to say so at
// every run.
bool SdlSpeaker::open() {
    if (device_ && sdl_audio_lost(device_)) {
        sdl_audio_close(device_);
        device_ = 0;
        retry_at_ = wall_seconds() + 1;
    }
    if (device_) return true;
    if (failed_ || wall_seconds() < retry_at_) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    std::string error;
    device_ = sdl_audio_open(nullptr, false, want, have, 0, error);
    if (device_ && (have.format != AUDIO_S16SYS || have.channels != 1)) {
        sdl_audio_close(device_);
        device_ = 0;
        error = "no 16-bit mono output";
    }
    if (!device_) {
        failed_ = retry_at_ == 0;
        retry_at_ = wall_seconds() + 1;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::play(uint32_t hz, double length_ms) {
    if (hz == 0 || !open()) return;
    // Very short clicks are stretched to a few milliseconds so they can be
    // heard at all; the virtual time they take is unchanged.
    double ms = length_ms < 3 ? 3 : length_ms;
    if (ms > 2000) ms = 2000;
    size_t n = size_t(double(kRate) * ms / 1000.0);
    std::vector<int16_t> samples(n);
    double step = double(hz) / kRate;
    for (size_t i = 0; i < n; ++i) {
        samples[i] = phase_ < 0.5 ? 6000 : -6000;
        phase_ += step;
        if (phase_ >= 1) phase_ -= 1;
    }
    // Keep the queue short so that tones stay in step with the picture.
    if (SDL_GetQueuedAudioSize(device_) > kRate / 5 * sizeof(int16_t))
        SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples.data(), Uint32(n * sizeof(int16_t)));
}

}  // namespace pc
