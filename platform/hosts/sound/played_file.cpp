// SPDX-License-Identifier: MIT
// A WAV file the user hears through the default output while the card
// samples the part of it that is playing.

#include <atomic>
#include <cstring>

#include "platform/hosts/sound/sdl_audio.h"
#include "platform/hosts/sound/sdl_devices.h"
#include "platform/hosts/sound/wav_file.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

// A recording that the user hears while the card samples it: the file plays
// through an output device, and the card reads the part that is playing.
class PlayedRecording : public RecordedInput {
  public:
    PlayedRecording(std::vector<uint8_t> data, std::shared_ptr<const PcmSound> sound)
        : RecordedInput(std::move(data)), sound_(std::move(sound)) {}

    ~PlayedRecording() override { sdl_audio_close(device_); }

    bool open(std::string& error) {
        SDL_AudioSpec want{}, have{};
        want.freq = sound_->rate;
        want.format = AUDIO_S16SYS;
        want.channels = Uint8(sound_->channels);
        want.callback = &PlayedRecording::feed;
        want.userdata = this;
        want.samples = 1024;
        device_ = sdl_audio_open(nullptr, false, want, have, 0, error);
        if (!device_) return false;
        frame_bytes_ = 2 * sound_->channels;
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
                                (wall_seconds() - at) * sound_->rate - double(buffer_frames_);
                if (frames < 0) frames = 0;
                int64_t playing = int64_t(frames * kDspInputRate / sound_->rate);
                int64_t drift = k + offset_ - playing;
                if (drift > kTolerance || drift < -kTolerance) offset_ = playing - k;
            }
        }
        return RecordedInput::sample(k);
    }

  private:
    static constexpr int64_t kTolerance = kDspInputRate * 60 / 1000;

    static void feed(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<PlayedRecording*>(self_ptr);
        const std::vector<int16_t>& samples = self->sound_->samples;
        int64_t at = self->played_bytes_.load(std::memory_order_relaxed);
        int64_t left = int64_t(samples.size() * 2) - at;
        int n = left < len ? int(left > 0 ? left : 0) : len;
        if (n > 0)
            std::memcpy(stream, reinterpret_cast<const Uint8*>(samples.data()) + at, size_t(n));
        if (n < len) std::memset(stream + n, 0, size_t(len - n));
        self->played_bytes_.store(at + len, std::memory_order_release);
        self->fed_at_.store(wall_seconds(), std::memory_order_release);
    }

    std::shared_ptr<const PcmSound> sound_;  // what the user hears
    SDL_AudioDeviceID device_ = 0;
    int frame_bytes_ = 1;
    int buffer_frames_ = 0;  // the device's buffer: handed over, not yet heard
    bool started_ = false;
    std::atomic<int64_t> played_bytes_{0};
    std::atomic<double> fed_at_{0};
};

}  // namespace

std::unique_ptr<SoundInput> SdlSoundDevices::play(const SoundSource& file) {
    // The file as it sounds, as the check loaded it, for the output device;
    // the card reads the samples at its own rate loaded with it.
    std::string error = "the file was not loaded";
    if (file.sound && sdl_audio_start(error)) {
        auto played = std::make_unique<PlayedRecording>(file.samples, file.sound);
        if (played->open(error)) return played;
    }
    warn("cannot play " + file.name + " (" + error + "); it is sampled unheard");
    return std::make_unique<RecordedInput>(file.samples);
}

}  // namespace pc
