// BIOS video service (interrupt 0x10) on display page 0, and the interrupt
// dispatch of the machine.

#include <cstring>

#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"
#include "platform/vga.h"

namespace pc {

namespace {

void set_mode(uint8_t mode) {
    Machine& m = machine();
    int previous = m.mode;
    // Mode 0x13 and mode 3 are the modes this PC has; any other request
    // falls back to the text mode, as a text-only adapter would.
    int next = (mode & 0x7F) == 0x13 ? 0x13 : 3;
    std::memset(m.vram, 0, sizeof m.vram);
    charge_vram(kVideoBytes);
    vga_load_default_palette();
    m.mode = next;
    if (next == 0x13) {
        if (!m.headless) ensure_backend();
        graphics_mode_begin();
        if (previous != 0x13 && m.backend) m.backend->enter_graphics();
    } else {
        if (previous == 0x13 && m.backend) m.backend->leave_graphics();
        text_mode_begin();
    }
}

void video_service(Regs& r) {
    TextScreen& t = text_screen();
    switch (r.ah()) {
        case 0x00:
            set_mode(r.al());
            break;
        case 0x01:  // cursor shape: start line in CH, end line in CL
            t.cursor_shape = r.cx;
            text_mirror().cursor_moved();
            break;
        case 0x02:  // set cursor position: row DH, column DL
            console_set_cursor(r.dl(), r.dh());
            break;
        case 0x03:  // read cursor position and shape
            r.set_dh(uint8_t(t.row));
            r.set_dl(uint8_t(t.col));
            r.cx = t.cursor_shape;
            break;
        case 0x09:  // character AL with attribute BL, CX times, cursor still
            text_write_char_attr(r.al(), r.bl(), r.cx);
            break;
        case 0x0E: {  // teletype output
            char c = char(r.al());
            console_out(&c, 1);
            break;
        }
        case 0x0F:  // current mode: AL mode, AH columns, BH page
            r.set_al(uint8_t(machine().mode));
            r.set_ah(machine().mode == 0x13 ? 40 : 80);
            r.set_bh(0);
            break;
        default:
            break;
    }
}

}  // namespace

void int86(uint8_t number, Regs& regs) {
    charge_ns(machine().profile->port_ns);
    switch (number) {
        case 0x10:
            video_service(regs);
            break;
        case 0x33:
            mouse_driver_int(regs);
            break;
        default:
            break;
    }
}

}  // namespace pc
