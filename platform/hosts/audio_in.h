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

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/dsp_card.h"

namespace pc {

struct AudioSource {
    enum Kind { Default, Device, File, Silence, Sine, List } kind = Default;
    std::string name;  // device name or file path
    double hz = 0;
    double amplitude = 64;
};

// 128 + amplitude x sin(2 pi hz t), by sample number: the same in every
// host and every run.
class SineInput : public SoundInput {
  public:
    SineInput(double hz, double amplitude) : hz_(hz), amplitude_(amplitude) {}
    uint8_t sample(int64_t k) override;

  private:
    double hz_, amplitude_;
};

// Reads a live input (a capture device, the page's microphone) kept in a ring
// as it arrives: a little behind the newest sample, so that a burst of
// requests finds consecutive samples, re-anchored whenever the card's sample
// numbers drift out of that window.
class LiveRingReader {
  public:
    // Sample k, from a ring of `size` samples of which `written` have come.
    uint8_t sample(int64_t k, const uint8_t* ring, int64_t size, int64_t written);

  private:
    int64_t offset_ = 0;  // ring sample = card sample + offset
};

// The input of a value that needs no host device: silence, a sine, or
// silence (said once) for a malformed value. nullptr for a file or a device,
// with `source` read from the value.
std::unique_ptr<SoundInput> open_generated_input(const std::string& text, AudioSource& source);

// Reads a --audio-in value; false (with a one-line reason) when it is
// malformed.
bool parse_audio_in(const std::string& text, AudioSource& out, std::string& error);

// Checks a --audio-in value before the run: its form, and a file's samples
// (loaded now and kept for the run). False with a one-line reason.
bool audio_in_check(const std::string& text, std::string& error);

// --audio-in=list: the capture devices, one a line, the name to pass, a tab
// and what it is. Returns the exit status.
int audio_in_list(std::FILE* out);

// What the sound card hears for an --audio-in value; live: host devices may
// be opened and a file is also played. Problems are said once on standard
// error and leave the input silent.
std::unique_ptr<SoundInput> open_sound_input(const std::string& source, bool live);

// Opens the source named by the machine's --audio-in, once; the sound card
// does this on its first conversion. Problems are said once on standard
// error and leave the input silent.
void audio_in_start();
// Opens a source explicitly (tests, benchmarks): live = may use host devices.
void audio_in_start(const std::string& source, bool live);
// Sample number k of the input at the card's rate.
uint8_t audio_in_sample(int64_t k);
// Closes host devices; the next use starts afresh.
void audio_in_shutdown();

// A WAV file converted to unsigned 8-bit mono at the given rate; false with
// the reason when it cannot be read or converted, or holds no samples.
bool load_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error);

}  // namespace pc
