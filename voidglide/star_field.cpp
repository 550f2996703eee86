// SPDX-License-Identifier: MIT
// The star field voidglide and crosswarp start from.

#include "voidglide/star_field.h"

#include "toolkit/services.h"

void scatter_stars(Star stars[]) {
    for (int16_t i = 1; i <= STAR_COUNT; ++i) {
        Star& s = stars[i - 1];
        s.x = int16_t(R(320) - 160);
        s.y = int16_t(R(200) - 100);
        s.z = i;
    }
}
