// SPDX-License-Identifier: MIT
// BIOS video service (interrupt 0x10) on display page 0: mode set, cursor
// shape and position, character output.

#include "platform/devices/bios_video.h"

#include <cstring>

#include "platform/devices/text_screen.h"
#include "platform/devices/vga.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

void set_mode(uint8_t mode) {
    Machine& m = machine();
    int previous = m.vga.mode;
    // Mode 0x13 and mode 3 are the modes this PC has; any other request
    // falls back to the text mode, as a text-only adapter would.
    int next = (mode & 0x7F) == 0x13 ? 0x13 : 3;
    std::memset(m.vga.vram, 0, sizeof m.vga.vram);
    charge_vram(kVideoBytes);
    m.vga.load_default_palette();
    m.vga.mode = next;
    if (next == 0x13) {
        // The text page ends on the terminal before the picture takes it.
        graphics_mode_begin();
        m.graphics_on(previous != 0x13);
    } else {
        if (previous == 0x13) m.graphics_off();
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
            r.set_al(uint8_t(machine().vga.mode));
            r.set_ah(machine().vga.mode == 0x13 ? 40 : 80);
            r.set_bh(0);
            break;
        default:
            break;
    }
}

}  // namespace

void bios_video_service(Regs& regs) {
    video_service(regs);
}

}  // namespace pc
