// No sound card is fitted yet: its ports do not answer.
#include "platform/dsp_card.h"

namespace pc {
bool dsp_port_read(uint16_t, uint8_t&) {
    return false;
}
bool dsp_port_write(uint16_t, uint8_t) {
    return false;
}
void dsp_shutdown() {}
}  // namespace pc
