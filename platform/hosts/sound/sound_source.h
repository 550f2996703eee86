// SPDX-License-Identifier: MIT
#pragma once
// What the sound card hears: the input level as unsigned 8-bit mono samples
// (128 is silence) at the card's input rate, chosen by --audio-in:
//   default      the default capture device (headless: silence)
//   NAME         the capture device of that name: SDL's name for it, or the
//                sound server's name of a source, monitors included
//                (headless: silence)
//   FILE.wav     a WAV file of any rate and format (any existing file is
//                taken for one); live runs also play it
//   silence      always 128
//   sine:HZ[:A]  128 + A * sin(2 pi HZ t), A in sample steps (default 64)
//   list         not a source: the program lists the capture devices
//
// The card asks for sample k, k = virtual time x rate. Headless runs and
// the generated sources answer with exactly that sample, so runs repeat
// exactly. Live capture and file playback map k onto what the host is
// capturing or playing now and keep the two within about 50 ms.
//
// The value is read and checked before the run (a file's samples are loaded
// then); the host opens the input from it on the card's first conversion.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/dsp_card.h"
#include "platform/output/sound_track.h"

namespace pc {

// An --audio-in value as read, with what the check before the run loaded.
struct SoundSource {
    enum Kind { Default, Device, File, Silence, Sine, List } kind = Default;
    std::string name;  // device name or file path
    double hz = 0;
    double amplitude = 64;
    // A file's samples at the card's rate, as the check loaded them (the
    // page, which decodes files itself, leaves them empty).
    std::vector<uint8_t> samples;
    // The same file as it sounds (16-bit at its own rate and channels),
    // loaded with them: the run's sound track plays it aloud, and so does a
    // live host through its speakers (null where nothing was loaded).
    std::shared_ptr<const PcmSound> sound;
};

// Reads an --audio-in value; false (with a one-line reason) when it is
// malformed.
bool parse_sound_source(const std::string& text, SoundSource& out, std::string& error);

// A whole recording at the card's rate, read by sample number; silence
// before its start and after its end.
class RecordedInput : public SoundInput {
  public:
    explicit RecordedInput(std::vector<uint8_t> samples) : samples_(std::move(samples)) {}
    uint8_t sample(int64_t k) override;

  protected:
    std::vector<uint8_t> samples_;
    int64_t offset_ = 0;  // recording sample = card sample + offset
};

// What a live host hears beyond what every host hears alike (the generated
// sources, a file's samples): its capture devices, and a file played to the
// user while the card samples it.
class SoundDevices {
  public:
    // The capture device of that name; empty for the default one.
    virtual std::unique_ptr<SoundInput> capture(const std::string& name) = 0;
    // A file the user hears too.
    virtual std::unique_ptr<SoundInput> play(const SoundSource& file) = 0;

  protected:
    ~SoundDevices() = default;
};

// What the picture says for a while when no capture device can be opened.
inline constexpr const char* kNoSoundInputNotice = "no sound input: nothing to follow";

// The input for a checked source: silence, the sine and a file's samples
// alike in every host; capture devices and a file the user hears through
// the host's `devices`, where it has any (headless runs have none: their
// devices are silent, their files read by sample number alone).
std::unique_ptr<SoundInput> make_sound_input(const SoundSource& source, SoundDevices* devices);

}  // namespace pc
