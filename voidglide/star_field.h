// SPDX-License-Identifier: MIT
#pragma once
// The star field of voidglide and crosswarp: 254 stars, one per depth at the
// start, and the perspective that puts a star on the screen.

#include <cstdint>

constexpr int16_t STAR_COUNT = 254;

// x sideways (-160..160), y up and down (-100..100), z the depth (1..255,
// 1 nearest) between frames.
struct Star {
    int16_t x, y, z;
};

// One star per depth 1..STAR_COUNT, in table order, at x = R(320) - 160 and
// then y = R(200) - 100.
void scatter_stars(Star stars[]);

// Screen position of a star coordinate: (v * zoom) / z + centre, the product
// wrapped to 16 bits before the division, which truncates toward zero.
inline int16_t project(int16_t v, int16_t zoom, int16_t z, int16_t centre) {
    int16_t product = int16_t(v * zoom);
    return int16_t(product / z + centre);
}

// The star's screen position (sx, sy) around the centre (160, 100); true when
// it lies on the screen off column 0 and row 0, the only places where a star
// is erased or drawn. sy is worked out only for an sx on the screen.
inline bool project_star(const Star& star, int16_t zoom, int16_t& sx, int16_t& sy) {
    sx = project(star.x, zoom, star.z, 160);
    if (sx <= 0 || sx >= 320) return false;
    sy = project(star.y, zoom, star.z, 100);
    return sy > 0 && sy < 200;
}
