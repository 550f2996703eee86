// The PC speaker. A tone lasts from speaker_on to speaker_off in virtual
// time; live back ends play it as a square wave through SDL audio for that
// long, headless runs log it.

#include "platform/speaker.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "platform/sdl_audio.h"

namespace pc {

namespace {

constexpr int kRate = 44100;

struct Tone {
    double start_ms;
    uint32_t hz;
    double length_ms;
};

struct Speaker {
    bool on = false;
    uint32_t hz = 0;
    double start_ns = 0;
    std::vector<Tone> log;
    SDL_AudioDeviceID device = 0;
    bool audio_failed = false;  // no device at the first tone: silent for the run
    double retry_at = 0;        // wall time of the next try after a loss
    double phase = 0;
};

Speaker& sp() {
    static Speaker s;
    return s;
}

// The output device, opened at the first tone, so that a run that never
// beeps never touches the host's audio. No device is said once; a device
// that goes away (its sound server stopped) is opened again at a later
// tone, at most once a second.
bool open_audio() {
    Speaker& s = sp();
    if (s.device && sdl_audio_lost(s.device)) {
        sdl_audio_close(s.device);
        s.device = 0;
        s.retry_at = wall_seconds() + 1;
    }
    if (s.device) return true;
    if (s.audio_failed || wall_seconds() < s.retry_at) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    std::string error;
    s.device = sdl_audio_open(nullptr, false, want, have, 0, error);
    if (s.device && (have.format != AUDIO_S16SYS || have.channels != 1)) {
        sdl_audio_close(s.device);
        s.device = 0;
        error = "no 16-bit mono output";
    }
    if (!s.device) {
        if (s.retry_at == 0)
            audio_warn("no sound output device (" + error + "); the speaker is silent");
        s.audio_failed = s.retry_at == 0;
        s.retry_at = wall_seconds() + 1;
        return false;
    }
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

// The speaker's square wave for the tone's length, queued to play now.
void play(uint32_t hz, double length_ms) {
    Speaker& s = sp();
    if (hz == 0 || !open_audio()) return;
    // Very short clicks are stretched to a few milliseconds so they can be
    // heard at all; the virtual time they take is unchanged.
    double ms = length_ms < 3 ? 3 : length_ms;
    if (ms > 2000) ms = 2000;
    size_t n = size_t(double(kRate) * ms / 1000.0);
    std::vector<int16_t> samples(n);
    double step = double(hz) / kRate;
    for (size_t i = 0; i < n; ++i) {
        samples[i] = s.phase < 0.5 ? 6000 : -6000;
        s.phase += step;
        if (s.phase >= 1) s.phase -= 1;
    }
    // Keep the queue short so that tones stay in step with the picture.
    if (SDL_GetQueuedAudioSize(s.device) > kRate / 5 * sizeof(int16_t))
        SDL_ClearQueuedAudio(s.device);
    SDL_QueueAudio(s.device, samples.data(), Uint32(n * sizeof(int16_t)));
}

void end_tone() {
    Speaker& s = sp();
    if (!s.on) return;
    double now = now_ns();
    double length = (now - s.start_ns) / 1e6;
    s.on = false;
    if (machine().headless) {
        s.log.push_back({s.start_ns / 1e6, s.hz, length});
    } else {
        play(s.hz, length);
    }
}

}  // namespace

void speaker_on(uint32_t hz) {
    Speaker& s = sp();
    end_tone();
    s.on = true;
    s.hz = hz;
    s.start_ns = now_ns();
}

void speaker_off() {
    end_tone();
}

void speaker_shutdown() {
    end_tone();
    Speaker& s = sp();
    sdl_audio_close(s.device);
    s.device = 0;
}

void write_tone_log(const std::string& dir) {
    Speaker& s = sp();
    if (s.log.empty()) return;
    if (FILE* f = std::fopen((dir + "/tones.txt").c_str(), "wb")) {
        for (const Tone& t : s.log)
            std::fprintf(f, "%.3f %u %.3f\n", t.start_ms, t.hz, t.length_ms);
        std::fclose(f);
    }
}

}  // namespace pc
