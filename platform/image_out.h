#pragma once
// Pictures of the screen: snapshots (raw dump and PNG) and GIF recordings.
#include <cstdint>
#include <string>

namespace pc {

// 64,000 bytes of video memory, then 768 bytes of DAC (6-bit r, g, b).
bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3]);
bool write_png(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3]);
// The frame as 8-bit RGBA-in-memory pixels (r, g, b, 255), the colours as the
// DAC's 6-bit values widened to 8 bits.
void frame_to_rgba(const uint8_t* vram, const uint8_t (*dac)[3], uint8_t* out);
// Four bytes of 0xAARRGGBB, as SDL's ARGB8888 textures take them.
void frame_to_argb32(const uint8_t* vram, const uint8_t (*dac)[3], uint32_t* out);
inline uint8_t dac_to_8bit(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

bool start_recording(const std::string& path, std::string& error);
// Called at each retrace: keeps the frame if the screen changed.
void record_frame(double now_ns);
void finish_recording(double now_ns);

}  // namespace pc
