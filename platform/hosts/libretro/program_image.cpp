// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/program_image.h"

#include <cstddef>
#include <vector>

// Bounds of the image's sections, made by the linker.
extern "C" {
extern char __start_mode13_image_data[] __attribute__((weak));
extern char __stop_mode13_image_data[] __attribute__((weak));
extern char __start_mode13_image_bss[] __attribute__((weak));
extern char __stop_mode13_image_bss[] __attribute__((weak));
}

namespace pc::retro {

namespace {

// Byte by byte, unseen by the address sanitizer: the sections hold the
// gaps it keeps between variables, which no variable's code may touch.
__attribute__((no_sanitize("address"))) void copy_bytes(volatile char* to, const char* from,
                                                        size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace

void restore_program_image() {
    // Taken after the shared object's initialisers ran: the toolkit's
    // screen pointer is set then, to the machine's video memory, which
    // stays where it is.
    static std::vector<char> data, bss;
    static bool kept = false;
    char* sections[2][2] = {{__start_mode13_image_data, __stop_mode13_image_data},
                            {__start_mode13_image_bss, __stop_mode13_image_bss}};
    std::vector<char>* copies[2] = {&data, &bss};
    for (int i = 0; i < 2; ++i) {
        size_t n = size_t(sections[i][1] - sections[i][0]);
        if (!kept) {
            copies[i]->resize(n);
            copy_bytes(copies[i]->data(), sections[i][0], n);
        } else {
            copy_bytes(sections[i][0], copies[i]->data(), n);
        }
    }
    kept = true;
}

}  // namespace pc::retro
