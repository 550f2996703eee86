/*
 * Turns a WAV file into 8-bit mono samples at a requested rate, working on a copy of the whole
 * file in memory. The RIFF chunks are walked first to find the format and the sample bytes, then
 * the format is checked. Each frame's channels are averaged as doubles, and the output is
 * interpolated between neighbouring frames. The output vector is touched only after the checks
 * have passed; a failure leaves it alone and sets the error.
 */
#include "platform/hosts/libretro/wav_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pc::retro {

namespace {

// Little-endian, built from the top byte down: bytes 44 AC 00 00 give 0xAC44, 44100.
uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One sample of the given format as -1..1.
double sample_at(const uint8_t* p, int bits, bool is_float) {
    // Copied by memcpy because p need not be aligned for a float. NaN and infinity become silence,
    // so the later rounding gets a finite number.
    if (is_float) {
        float f;
        std::memcpy(&f, p, 4);
        return std::isfinite(f) ? double(f) : 0.0;
    }
    // WAV keeps 8-bit samples unsigned around 128, wider ones signed.
    if (bits == 8) return (double(p[0]) - 128.0) / 128.0;
    uint32_t raw = le(p, bits / 8);
    int shift = 32 - bits;
    // Moves the sample's sign bit to bit 31 and back to extend it: 24-bit 0xFFFFFF becomes
    // 0xFFFFFF00, then -1.
    int32_t v = int32_t(raw << shift) >> shift;
    return double(v) / double(1u << (bits - 1));
}

}  // namespace

bool read_wav_u8_mono(const std::string& path, int rate, std::vector<uint8_t>& out,
                      std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t file_rate = 0;
    const uint8_t* samples = nullptr;
    size_t sample_bytes = 0;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        size_t size = le(chunk + 4, 4);
        size_t body = at + 8;
        // A chunk may claim more than the file holds; a cut-off data chunk still yields the
        // samples that are there.
        size_t avail = file.size() - body < size ? file.size() - body : size;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
            format = int(le(chunk + 8, 2));
            channels = int(le(chunk + 10, 2));
            file_rate = le(chunk + 12, 4);
            bits = int(le(chunk + 22, 2));
            // In the extensible format the real tag opens the sub-format field, 24 bytes into the
            // chunk body, hence the need for 26.
            if (format == 0xFFFE && avail >= 26) format = int(le(chunk + 32, 2));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            sample_bytes = avail;
        }
        // Chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    bool is_float = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !is_float) {
        error = "not PCM or float samples of 8, 16, 24 or 32 bits";
        return false;
    }
    if (channels < 1 || file_rate == 0 || !samples) {
        error = "the WAV file has no samples";
        return false;
    }
    size_t frame_bytes = size_t(channels) * size_t(bits / 8);
    // Whole frames only; trailing bytes of a partial one are dropped.
    size_t frames = sample_bytes / frame_bytes;
    if (frames == 0) {
        error = "the WAV file has no samples";
        return false;
    }
    std::vector<double> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum +=
                sample_at(samples + f * frame_bytes + size_t(c) * size_t(bits / 8), bits, is_float);
        mono[f] = sum / channels;
    }
    size_t n = size_t(double(frames) * rate / file_rate);
    if (n == 0) n = 1;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // From 22050 to 44100 Hz, output 3 falls at 1.5, halfway between frames 1 and 2. Past the
        // last frame its value is held.
        double pos = double(i) * file_rate / rate;
        size_t a = size_t(pos);
        double t = pos - double(a);
        double v = a + 1 < frames ? mono[a] * (1 - t) + mono[a + 1] * t : mono[frames - 1];
        // Silence gives 128 and -1 gives 0, but +1 gives 256, so the top needs the clamp.
        long s = std::lround(128.0 + v * 128.0);
        out[i] = uint8_t(s < 0 ? 0 : s > 255 ? 255 : s);
    }
    return true;
}

}  // namespace pc::retro
