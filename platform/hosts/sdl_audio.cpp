#include "platform/hosts/sdl_audio.h"

#include "platform/hosts/audio_quiet.h"

#include <SDL.h>

#include <vector>

namespace pc {

namespace {
constexpr int kRate = 44100;
}

SdlSpeaker::~SdlSpeaker() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlSpeaker::open() {
    if (device_) return true;
    if (failed_) return false;
    quiet_audio_libraries();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failed_ = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_ || have.format != AUDIO_S16SYS || have.channels != 1) {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
        failed_ = true;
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
