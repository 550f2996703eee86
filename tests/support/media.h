// SPDX-License-Identifier: MIT
#pragma once
// Recordings read back for the tests: every frame and sample of a file
// through FFmpeg's demuxers and decoders (where the build has them), and the
// picture a recording should hold for a screen of the VGA.

#include <cstdint>
#include <string>
#include <vector>

namespace m13test {

// The build can decode video and sound files (it has FFmpeg's libraries).
bool can_decode();

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> frames;         // 8-bit RGB
    std::vector<double> pts_ms;                       // of each frame
    std::vector<double> packet_ms, packet_length_ms;  // of each video packet, as stored
    double end_ms = 0;           // the container's length, or where its last video packet ends
    std::vector<int16_t> audio;  // stereo
    int audio_rate = 0;
    std::string video_codec, audio_codec;
};

// Every frame and sample of a file; false when it cannot be opened.
bool decode(const std::string& path, Decoded& d);

// The screen (64,000 palette indices and the 6-bit DAC) as 8-bit RGB:
// at 320 x 200 for scale 0, else at the 4:3 of a video of that scale,
// 320 N x 240 N, output line y showing source row y * 200 / (240 N).
std::vector<uint8_t> screen_rgb(const uint8_t* pixels, const uint8_t (*dac)[3], int scale);

}  // namespace m13test
