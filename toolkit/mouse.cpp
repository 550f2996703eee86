// SPDX-License-Identifier: MIT
#include "toolkit/mouse.h"

#include "platform/pc.h"

namespace {

// Wraps the mouse driver's interrupt 0x33 services: a shared helper loads the function number into
// AX and up to two arguments into CX and DX, and the wrappers pick their answers out of the
// returned registers. The helper takes no BX argument, so the press query, which passes its button
// there, fills its own register set. Each query is a fresh interrupt, so x and y asked for
// separately may belong to different moments.
pc::Regs call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = function;
    r.cx = cx;
    r.dx = dx;
    pc::int86(0x33, r);
    return r;
}

}  // namespace

void mouse_detect(int16_t* status, int16_t* buttons) {
    pc::Regs r = call(0x00);
    *status = int16_t(r.ax);
    *buttons = int16_t(r.bx);
}

void mouse_reset() {
    call(0x00);
}

void mouse_show() {
    call(0x01);
}

void mouse_hide() {
    call(0x02);
}

int16_t mouse_x() {
    return int16_t(call(0x03).cx);
}

int16_t mouse_y() {
    return int16_t(call(0x03).dx);
}

void mouse_position(int16_t* x, int16_t* y) {
    pc::Regs r = call(0x03);
    *x = int16_t(r.cx);
    *y = int16_t(r.dx);
}

// The driver's units start at 0 and the cells at 1: x = 639 gives 639 / 8 + 1 = column 80.
void mouse_text_cell(int16_t* col, int16_t* row) {
    pc::Regs r = call(0x03);
    *col = int16_t(int16_t(r.cx) / 8 + 1);
    *row = int16_t(int16_t(r.dx) / 8 + 1);
}

void mouse_buttons(int16_t* left, int16_t* middle, int16_t* right) {
    *left = *middle = *right = 0;
    pc::Regs r = call(0x03);
    // A BX of 6 has bits 1 and 2 set, so right and middle become 1 and left keeps its 0.
    if (r.bx & 1) *left = 1;
    if (r.bx & 4) *middle = 1;
    if (r.bx & 2) *right = 1;
}

void mouse_move_to(uint8_t x, uint8_t y) {
    call(0x04, x, y);
}

void mouse_x_range(uint8_t min, uint8_t max) {
    call(0x07, min, max);
}

void mouse_y_range(uint8_t min, uint8_t max) {
    call(0x08, min, max);
}

void mouse_motion(int16_t* dx, int16_t* dy) {
    pc::Regs r = call(0x0B);
    *dx = int16_t(r.cx);
    *dy = int16_t(r.dx);
}

void mouse_lightpen_on() {
    call(0x0D);
}

void mouse_lightpen_off() {
    call(0x0E);
}

void mouse_set_ratio(int16_t h, int16_t v) {
    call(0x0F, uint16_t(h), uint16_t(v));
}

void mouse_set_speed_threshold(int16_t t) {
    call(0x13, 0, uint16_t(t));
}

// The driver leaves 0x1F in AX on success; any other answer counts as not disabled.
int16_t mouse_disable() {
    return call(0x1F).ax == 0x1F ? 1 : 0;
}

int16_t mouse_press_info(int16_t button, int16_t* x, int16_t* y) {
    // Our selectors run left, middle, right; the driver numbers its buttons
    // left, right, middle.
    static constexpr uint16_t kDriverNumber[3] = {0, 2, 1};
    // Must come before the table lookup, which has only entries 0 to 2.
    if (button < 0 || button > 2) return 0;
    pc::Regs r;
    r.ax = 0x05;
    r.bx = kDriverNumber[button];
    pc::int86(0x33, r);
    // Without a press x and y keep the caller's values, so check the count before using them.
    if (r.bx == 0) return 0;
    *x = int16_t(r.cx);
    *y = int16_t(r.dx);
    return int16_t(r.bx);
}

void mouse_swap_handler(uint16_t mask, uint16_t handler, uint16_t* old_mask,
                        uint16_t* old_handler) {
    pc::Regs r = call(0x14, mask, handler);
    if (old_mask) *old_mask = r.cx;
    if (old_handler) *old_handler = r.dx;
}

// Reading clears the driver's counters, so this call uses up the movement: a later mouse_motion()
// reports only what came after it.
int16_t mouse_moved() {
    int16_t dx, dy;
    mouse_motion(&dx, &dy);
    return dx != 0 || dy != 0 ? 1 : 0;
}

int16_t mouse_button_down() {
    int16_t left, middle, right;
    mouse_buttons(&left, &middle, &right);
    return left || middle || right ? 1 : 0;
}
