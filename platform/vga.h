#pragma once
#include <cstdint>

namespace pc {
// Loads the default 256-colour palette of mode 0x13 into the DAC.
void vga_load_default_palette();
// The default palette itself, 6-bit components.
void vga_default_palette(uint8_t out[256][3]);
bool vga_port_read(uint16_t port, uint8_t& value);
bool vga_port_write(uint16_t port, uint8_t value);
}  // namespace pc
