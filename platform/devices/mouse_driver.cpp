// SPDX-License-Identifier: MIT
// The mouse driver: the cursor position and limits, the button state, the
// motion counters and the press/release records that interrupt 0x33 reports,
// kept up to date by the host's relative motion and button changes.

#include "platform/devices/mouse_driver.h"

#include <cstdlib>

#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr int kButtons = MouseDriver::kButtons;
constexpr double kMinReportNs = 10e6;  // the host reports motion at most every 10 ms

using Driver = MouseDriver;
using ButtonRecord = MouseDriver::ButtonRecord;

Driver& drv() {
    return machine().mouse;
}

int16_t clamp16(int32_t v, int32_t lo, int32_t hi) {
    return int16_t(v < lo ? lo : v > hi ? hi : v);
}

void keep_inside_limits(MouseDriverState& s) {
    s.x = clamp16(s.x, s.min_x, s.max_x);
    s.y = clamp16(s.y, s.min_y, s.max_y);
}

void reset(Driver& d) {
    d = Driver{};
}

// Cursor units moved for a number of mickeys at a ratio of mickeys per 8
// units, keeping the remainder for the next report.
int32_t cursor_units(int32_t& rest, int32_t mickeys, int32_t ratio) {
    rest += mickeys * 8;
    int32_t units = rest / ratio;
    rest -= units * ratio;
    return units;
}

void limits(int16_t& lo, int16_t& hi, uint16_t a, uint16_t b) {
    int16_t p = int16_t(a), q = int16_t(b);
    lo = p < q ? p : q;
    hi = p < q ? q : p;
}

}  // namespace

const MouseDriverState& mouse_driver_state() {
    return drv().s;
}

void mouse_driver_int(Regs& r) {
    Driver& d = drv();
    MouseDriverState& s = d.s;
    switch (r.ax) {
        case 0x00:
            reset(d);
            r.ax = 0xFFFF;
            r.bx = kButtons;
            break;
        case 0x01:
            if (s.cursor_level < 0) ++s.cursor_level;
            break;
        case 0x02:
            --s.cursor_level;
            break;
        case 0x03:
            r.bx = s.buttons;
            r.cx = uint16_t(s.x);
            r.dx = uint16_t(s.y);
            break;
        case 0x04:
            s.x = int16_t(r.cx);
            s.y = int16_t(r.dx);
            keep_inside_limits(s);
            d.rest_x = d.rest_y = 0;
            break;
        case 0x05:
        case 0x06: {
            ButtonRecord* table = r.ax == 0x05 ? d.presses : d.releases;
            uint16_t b = r.bx;
            r.ax = s.buttons;
            if (b < kButtons) {
                r.bx = table[b].count;
                r.cx = uint16_t(table[b].x);
                r.dx = uint16_t(table[b].y);
                table[b].count = 0;
            } else {
                r.bx = 0;
            }
            break;
        }
        case 0x07:
            limits(s.min_x, s.max_x, r.cx, r.dx);
            keep_inside_limits(s);
            break;
        case 0x08:
            limits(s.min_y, s.max_y, r.cx, r.dx);
            keep_inside_limits(s);
            break;
        case 0x0B:
            r.cx = uint16_t(s.motion_x);
            r.dx = uint16_t(s.motion_y);
            s.motion_x = s.motion_y = 0;
            break;
        case 0x0D:
            s.light_pen = true;
            break;
        case 0x0E:
            s.light_pen = false;
            break;
        case 0x0F:
            // A ratio of 0 or less would stop the cursor or divide by zero:
            // such a value is not taken.
            if (int16_t(r.cx) > 0) s.ratio_x = int16_t(r.cx);
            if (int16_t(r.dx) > 0) s.ratio_y = int16_t(r.dx);
            break;
        case 0x13:
            s.threshold = int16_t(r.dx);
            break;
        case 0x14: {
            uint16_t mask = s.event_mask, handler = s.handler;
            s.event_mask = r.cx;
            s.handler = r.dx;
            r.cx = mask;
            r.dx = handler;
            break;
        }
        case 0x1F:
            s.enabled = false;
            r.ax = 0x1F;
            break;
        case 0x20:
            s.enabled = true;
            break;
        default:
            break;
    }
}

void mouse_host_motion(int dx, int dy) {
    Driver& d = drv();
    MouseDriverState& s = d.s;
    if (!s.enabled || (dx == 0 && dy == 0)) return;
    s.motion_x = clamp16(int32_t(s.motion_x) + dx, -32768, 32767);
    s.motion_y = clamp16(int32_t(s.motion_y) + dy, -32768, 32767);

    // Above the threshold speed the cursor covers twice the distance; the
    // counters keep the mickeys as they came.
    double now = now_ns();
    double dt = d.last_motion_ns < 0 ? kMinReportNs : now - d.last_motion_ns;
    if (dt < kMinReportNs) dt = kMinReportNs;
    d.last_motion_ns = now;
    int fastest = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    int factor = double(fastest) * 1e9 / dt > double(s.threshold) ? 2 : 1;

    int32_t ux = cursor_units(d.rest_x, dx * factor, s.ratio_x);
    int32_t uy = cursor_units(d.rest_y, dy * factor, s.ratio_y);
    s.x = clamp16(int32_t(s.x) + ux, s.min_x, s.max_x);
    s.y = clamp16(int32_t(s.y) + uy, s.min_y, s.max_y);
}

void mouse_host_button(int button, bool down) {
    Driver& d = drv();
    MouseDriverState& s = d.s;
    if (!s.enabled || button < 0 || button > 2) return;
    // The host numbers left, middle, right; the driver left, right, middle.
    static constexpr int kDriverNumber[3] = {0, 2, 1};
    int n = kDriverNumber[button];
    uint16_t bit = uint16_t(1u << n);
    bool was_down = (s.buttons & bit) != 0;
    if (down == was_down) return;
    if (down)
        s.buttons |= bit;
    else
        s.buttons &= uint16_t(~bit);
    ButtonRecord& rec = down ? d.presses[n] : d.releases[n];
    ++rec.count;
    rec.x = s.x;
    rec.y = s.y;
}

}  // namespace pc
