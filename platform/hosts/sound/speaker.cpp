// SPDX-License-Identifier: MIT
#include "platform/hosts/sound/speaker.h"

#include <vector>

#include "platform/hosts/sound/sdl_audio.h"
#include "platform/machine/machine.h"

namespace pc {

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
