// SPDX-License-Identifier: MIT
#include "platform/output/wav_out.h"

#include <cstring>

namespace pc {

namespace {

// Samples are written little-endian, as WAV files hold them.
void append_le16(std::string& out, const int16_t* v, size_t n) {
    size_t at = out.size();
    out.resize(at + 2 * n);
    for (size_t i = 0; i < n; ++i) {
        // Going through unsigned keeps the bit pattern for the split: -2 becomes 0xFFFE and is
        // stored as FE FF.
        uint16_t u = uint16_t(v[i]);
        out[at + 2 * i] = char(u & 0xFF);
        out[at + 2 * i + 1] = char(u >> 8);
    }
}

}  // namespace

std::string wav_header(int rate, int channels, uint32_t data_bytes) {
    std::string h;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) h += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint32_t v) {
        h += char(v & 0xFF);
        h += char((v >> 8) & 0xFF);
    };
    const uint32_t frame = uint32_t(channels) * 2;
    h += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the other 36 header bytes plus the
    // data. Near the 32-bit limit it is capped, since the sum would wrap to a tiny size.
    u32(data_bytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : data_bytes + 36);
    h += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(uint32_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate) * frame);
    u16(frame);
    u16(16);
    h += "data";
    u32(data_bytes);
    return h;
}

// Without a track the cursor reads silence_, which must stay declared before cursor_ so that it is
// constructed first. first_ keeps the starting sample for the size sum in finish().
WavRecorder::WavRecorder(const SoundTrack* sound, double start_ms)
    : cursor_(sound ? *sound : silence_, SoundTrack::samples_until(start_ms)),
      first_(SoundTrack::samples_until(start_ms)) {}

bool WavRecorder::start(const std::string& path, std::string& error) {
    if (!out_.open(path, error)) return false;
    std::string head =
        wav_header(SoundTrack::kRate, SoundTrack::kChannels, out_.seekable() ? 0 : 0xFFFFFFFFu);
    out_.write(head.data(), head.size());
    started_ = true;
    return true;
}

void WavRecorder::write_until(double ms) {
    samples_.clear();
    if (cursor_.read_until(ms, samples_) == 0) return;
    std::string bytes;
    append_le16(bytes, samples_.data(), samples_.size());
    out_.write(bytes.data(), bytes.size());
}

void WavRecorder::frame(const Frame&, double ms) {
    if (started_) write_until(ms);
}

bool WavRecorder::finish(double ms, const uint8_t (*)[3], std::string& error) {
    if (!started_) return true;
    // Cleared first, so a second finish() succeeds without writing and later frames are ignored.
    started_ = false;
    // The sound since the last frame has to go out before the cursor's position is used for the
    // size.
    write_until(ms);
    if (out_.seekable()) {
        // One second gives 44100 * 2 * 2 = 176400 bytes. The 64-bit product lets an oversized
        // track be capped instead of wrapping.
        uint64_t bytes = uint64_t(cursor_.position() - first_) * SoundTrack::kChannels * 2;
        std::string head = wav_header(SoundTrack::kRate, SoundTrack::kChannels,
                                      bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes));
        // The new header has the same length as the first, so it replaces it without touching the
        // samples.
        if (out_.seek(0, SEEK_SET) >= 0) {
            out_.write(head.data(), head.size());
            out_.seek(0, SEEK_END);
        }
    }
    return out_.commit(error);
}

}  // namespace pc
