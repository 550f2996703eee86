// SPDX-License-Identifier: MIT
// The --audio-in values, read the same way by every host, and the one
// choice of input for each kind of value.

#include "platform/hosts/sound/sound_source.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>

#include "platform/machine/options.h"

namespace pc {

namespace {

// Turns one text value into a SoundSource and that into the SoundInput the card samples.
// parse_sound_source only classifies the text and reads the sine's numbers; check_sound_source
// then loads a file's samples, which must happen before make_sound_input copies them. The inputs
// share one contract: sample number in, unsigned 8-bit value out, with 128 as the silent midpoint.
constexpr NumberRange kFrequencies{.low = 0};
constexpr NumberRange kAmplitudes{.low = 0, .high = 127};

bool ends_with_wav(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    // The cast to uint8_t matters: tolower is undefined for negative values, which a plain char of
    // a non-ASCII name can hold.
    for (char& ch : tail) ch = char(std::tolower(uint8_t(ch)));
    return tail == ".wav";
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// 128 + amplitude x sin(2 pi hz t), by sample number: the same in every
// host and every run.
class SineInput : public SoundInput {
  public:
    SineInput(double hz, double amplitude) : hz_(hz), amplitude_(amplitude) {}
    uint8_t sample(int64_t k) override {
        constexpr double kPi = 3.14159265358979323846;
        double v = 128.0 + amplitude_ * std::sin(2.0 * kPi * hz_ * double(k) / kDspInputRate);
        long r = std::lround(v);
        // Clamped before narrowing, since a value past 255 would wrap round to a loud click.
        // Amplitude 127 spans 1 to 255.
        return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
    }

  private:
    double hz_, amplitude_;
};

}  // namespace

uint8_t RecordedInput::sample(int64_t k) {
    // offset_ shifts card time to file time. PlayedRecording sets it to -k on its first request,
    // so a start at k = 500 reads index 0.
    int64_t i = k + offset_;
    if (i < 0 || i >= int64_t(samples_.size())) return 128;
    return samples_[size_t(i)];
}

bool parse_sound_source(const std::string& text, SoundSource& out, std::string& error) {
    // Clears what an earlier parse left; without a second colon the amplitude keeps its default.
    out = SoundSource{};
    if (text.empty() || text == "default") {
        out.kind = SoundSource::Default;
        return true;
    }
    if (text == "list") {
        out.kind = SoundSource::List;
        return true;
    }
    if (text == "silence") {
        out.kind = SoundSource::Silence;
        return true;
    }
    if (text.rfind("sine:", 0) == 0) {
        std::string rest = text.substr(5);
        std::string hz = rest, amp;
        size_t colon = rest.find(':');
        // "sine:440:100" splits into "440" and "100".
        if (colon != std::string::npos) {
            hz = rest.substr(0, colon);
            amp = rest.substr(colon + 1);
        }
        out.kind = SoundSource::Sine;
        if (!parse_number(hz, kFrequencies, out.hz)) {
            error = "sine needs a frequency of 0 Hz or more: sine:HZ[:AMPLITUDE]";
            return false;
        }
        if (colon != std::string::npos && !parse_number(amp, kAmplitudes, out.amplitude)) {
            error = "the sine's amplitude is 0 to 127 sample steps";
            return false;
        }
        return true;
    }
    out.name = text;
    // A .wav name counts as a file even if nothing is there, so a mistyped path fails at loading
    // instead of being sought as a device. Keywords matched earlier win over files so named;
    // "./list" reaches the file.
    out.kind =
        ends_with_wav(text) || is_regular_file(text) ? SoundSource::File : SoundSource::Device;
    return true;
}

std::unique_ptr<SoundInput> make_sound_input(const SoundSource& source, SoundDevices* devices) {
    switch (source.kind) {
        case SoundSource::Sine:
            return std::make_unique<SineInput>(source.hz, source.amplitude);
        case SoundSource::File:
            if (devices) return devices->play(source);
            return std::make_unique<RecordedInput>(source.samples);
        case SoundSource::Default:
        case SoundSource::Device:
            if (devices)
                return devices->capture(source.kind == SoundSource::Device ? source.name : "");
            // Without devices, a capture request falls through to silence.
            break;
        case SoundSource::Silence:
        case SoundSource::List:
            break;
    }
    return std::make_unique<SilentInput>();
}

}  // namespace pc
