// SPDX-License-Identifier: MIT
// libFuzzer target: any file handed to the font loader, then drawn with.
// The loader and the renderer must stay inside their buffers and return
// whatever the bytes say.

#include <cstdint>
#include <cstdio>

#include "toolkit/display.h"
#include "toolkit/sized_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f =
        size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::fopen("/dev/null", "rb");
    if (!f) return 0;
    SizedFont font{};
    int16_t result = sff_load_stream(f, &font);
    std::fclose(f);
    if (result != 0) return 0;

    // Draw only fonts that draw in reasonable time; the pen positions touch
    // both edges and the wrap.
    if (int32_t(font.char_width) * font.char_height <= 4096) {
        static const int16_t pens[][2] = {{0, 0}, {10, 100}, {312, 199}, {-9, -3}, {319, 190}};
        for (const auto& pen : pens) {
            sff_set_position(pen[0], pen[1], &font);
            sff_draw_text("Sensitivity 15 zA/B;[]\x7f\x80\xff", &font);
        }
        sff_set_scale(3, 2, &font);
        sff_set_position(300, 180, &font);
        sff_draw_text("Relax...", &font);
    }
    delete[] font.charset;
    delete[] font.glyphs;
    return 0;
}
