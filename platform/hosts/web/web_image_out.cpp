// Pictures of the screen in the page. A snapshot is written as its .vga file
// (in the module's memory file system) and handed to the page, which keeps
// it for whoever reads the page (the browser tests compare them with the
// native build's). PNG files and GIF recordings need libraries the browser
// build does not have: the page shows the picture itself instead.

#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/image_out.h"
#include "platform/machine.h"

// clang-format off
EM_JS(void, js_snapshot, (const char* name, const uint8_t* vram, const uint8_t* dac), {
    var bytes = new Uint8Array(64768);
    bytes.set(HEAPU8.subarray(vram, vram + 64000), 0);
    bytes.set(HEAPU8.subarray(dac, dac + 768), 64000);
    Module.mode13.snapshot(UTF8ToString(name), bytes);
});
// clang-format on

namespace pc {

bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3]) {
    // "DIR/snap-NAME.vga" reaches the page as NAME.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.rfind("snap-", 0) == 0) name = name.substr(5);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vga") == 0)
        name.resize(name.size() - 4);
    js_snapshot(name.c_str(), vram, &dac[0][0]);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(vram, 1, kVideoBytes, f) == size_t(kVideoBytes) &&
              std::fwrite(dac, 1, 768, f) == 768;
    return std::fclose(f) == 0 && ok;
}

void frame_to_rgba(const uint8_t* vram, const uint8_t (*dac)[3], uint8_t* out) {
    uint8_t lut[256][4];
    for (int i = 0; i < 256; ++i) {
        lut[i][0] = dac_to_8bit(dac[i][0]);
        lut[i][1] = dac_to_8bit(dac[i][1]);
        lut[i][2] = dac_to_8bit(dac[i][2]);
        lut[i][3] = 255;
    }
    for (int i = 0; i < kVideoBytes; ++i) std::memcpy(out + 4 * i, lut[vram[i]], 4);
}

void frame_to_argb32(const uint8_t* vram, const uint8_t (*dac)[3], uint32_t* out) {
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | uint32_t(dac_to_8bit(dac[i][0])) << 16 |
                 uint32_t(dac_to_8bit(dac[i][1])) << 8 | dac_to_8bit(dac[i][2]);
    for (int i = 0; i < kVideoBytes; ++i) out[i] = lut[vram[i]];
}

bool write_png(const std::string&, const uint8_t*, const uint8_t (*)[3]) {
    return false;
}

bool start_recording(const std::string&, std::string& error) {
    error = "the browser build records no GIF files";
    return false;
}

void record_frame(double) {}
void finish_recording(double) {}

}  // namespace pc
