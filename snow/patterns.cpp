// SPDX-License-Identifier: MIT
// The five platform patterns the snow settles on. Platforms are plain pixels
// in indices 128..237, all solid for the flakes.

#include "snow/snow.h"
#include "toolkit/display.h"
#include "toolkit/services.h"

// Shelves are five rows with insets 0, 1, 3, 7, 15 (d becomes 2d + 1 while
// it stays below 20); each row is shaded afresh from its left end.

// One centred shelf, widest on top, bright in the middle.
static void centre_shelf() {
    int16_t r = 1;
    for (int16_t d = 0; d < 20; d = int16_t(2 * d + 1), ++r) {
        int16_t v = 0;
        for (int16_t x = int16_t(100 + d); x <= 218 - d; ++x) {
            if (x < 159) ++v;
            if (x > 159) --v;
            put_pixel(x, int16_t(99 + r), (v + 128) & 0xFF);
        }
    }
}

// Four short shelves, two high and two low, mirrored left and right; the
// low ones reach the screen's side edges.
static void four_shelves() {
    int16_t r = 1;
    for (int16_t d = 0; d < 20; d = int16_t(2 * d + 1), ++r) {
        int16_t v = 5;
        for (int16_t s = int16_t(130 + d); s <= 188 - d; ++s) {
            if (s < 159) v = int16_t(v + 2);
            if (s > 159) v = int16_t(v - 2);
            int c = (v + 128) & 0xFF;
            put_pixel(int16_t(s - 100), int16_t(39 + r), c);
            put_pixel(int16_t(419 - s), int16_t(39 + r), c);
            put_pixel(int16_t(s - 130), int16_t(129 + r), c);
            put_pixel(int16_t(449 - s), int16_t(129 + r), c);
        }
    }
}

// One wide shelf whose odd columns sit a row lower, a comb the flakes settle
// in. Its shading runs past the blue ramp's top into the falling ramp, so it
// is brightest a quarter of the way in from each end.
static void comb_shelf() {
    int16_t r = 1;
    for (int16_t d = 0; d < 20; d = int16_t(2 * d + 1), ++r) {
        int16_t v = 0;
        for (int16_t x = int16_t(50 + d); x <= 268 - d; ++x) {
            if (x < 159) ++v;
            if (x > 159) --v;
            put_pixel(x, int16_t(99 + r + (x - 50) % 2), (v + 128) & 0xFF);
        }
    }
}

// Twenty four-by-two bricks at random places, placed by the linear offset:
// a brick at a side edge wraps to the neighbouring row's other end.
static void bricks() {
    for (int16_t n = 0; n < 20; ++n) {
        int16_t x = R(320);
        int16_t y = R(200);
        int16_t x1 = int16_t(x + 1), x2 = int16_t(x + 2), xl = int16_t(x - 1);
        int16_t y1 = int16_t(y + 1);
        put_pixel(x, y, 170);
        put_pixel(x1, y, 170);
        put_pixel(x2, y, 155);
        put_pixel(xl, y, 155);
        put_pixel(x, y1, 155);
        put_pixel(x1, y1, 155);
        put_pixel(x2, y1, 140);
        put_pixel(xl, y1, 140);
    }
}

void draw_pattern(int16_t pattern) {
    fill_box_rows(0, 0, 319, 199, 0);
    switch (pattern) {
        case 1:
            centre_shelf();
            break;
        case 2:
            four_shelves();
            break;
        case 3:
            comb_shelf();
            break;
        case 4:
            bricks();
            break;
        default:
            break;  // pattern 0: the snow falls onto the bottom row
    }
}
