#pragma once
// The sound card's DSP at base port 0x220.
#include <cstdint>

namespace pc {
bool dsp_port_read(uint16_t port, uint8_t& value);
bool dsp_port_write(uint16_t port, uint8_t value);
void dsp_shutdown();
}  // namespace pc
