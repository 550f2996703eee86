// SPDX-License-Identifier: MIT
// The PC's I/O ports and software interrupts: each access goes to the
// device that answers it, and costs the machine a port's time.

#include "platform/devices/bios_video.h"
#include "platform/devices/dsp_card.h"
#include "platform/devices/mouse_driver.h"
#include "platform/machine/machine.h"

namespace pc {

uint8_t inp(uint16_t port) {
    Machine& m = machine();
    charge_ns(m.profile->port_ns);
    uint8_t v = 0xFF;
    if (port == 0x3DA) {
        sync();
        return Vga::input_status(now_ns());
    }
    if (m.vga.dac_read(port, v)) return v;
    if (dsp_port_read(port, v)) return v;
    return 0xFF;  // nothing answers: the bus floats high
}

void outp(uint16_t port, uint8_t value) {
    Machine& m = machine();
    charge_ns(m.profile->port_ns);
    if (m.vga.dac_write(port, value)) return;
    dsp_port_write(port, value);
}

void int86(uint8_t number, Regs& regs) {
    charge_ns(machine().profile->port_ns);
    switch (number) {
        case 0x10:
            bios_video_service(regs);
            break;
        case 0x33:
            mouse_driver_int(regs);
            break;
        default:
            break;
    }
}

}  // namespace pc
