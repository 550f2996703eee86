// SPDX-License-Identifier: MIT
// Pictures of the screen in the page. A snapshot is written as its .vga file
// (in the module's memory file system) and handed to the page, which keeps
// it for whoever reads the page (the browser tests compare them with the
// native build's). PNG files and GIF recordings need libraries the browser
// build does not have: the page shows the picture itself, so a snapshot's
// PNG is left out and --record is refused.

#include <emscripten.h>

#include "platform/output/image_out.h"

// clang-format off
EM_JS(void, js_snapshot, (const char* name, const uint8_t* vram, const uint8_t* dac), {
    var bytes = new Uint8Array(64768);
    bytes.set(HEAPU8.subarray(vram, vram + 64000), 0);
    bytes.set(HEAPU8.subarray(dac, dac + 768), 64000);
    Module.mode13.snapshot(UTF8ToString(name), bytes);
});
// clang-format on

namespace pc {

bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3],
                    std::string* error) {
    // "DIR/snap-NAME.vga" reaches the page as NAME.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.rfind("snap-", 0) == 0) name = name.substr(5);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vga") == 0)
        name.resize(name.size() - 4);
    js_snapshot(name.c_str(), vram, &dac[0][0]);
    std::string e;
    bool ok = write_file(path, vga_dump_bytes(vram, dac), e);
    if (!ok && error) *error = e;
    return ok;
}

bool write_png(const std::string&, const uint8_t*, const uint8_t (*)[3], std::string*) {
    return true;  // the page has the snapshot's .vga bytes; no PNG is made
}

GifRecorder::GifRecorder() = default;
GifRecorder::~GifRecorder() = default;

bool GifRecorder::start(const std::string&, std::string& error) {
    error = "the browser build records no GIF files";
    return false;
}

bool GifRecorder::active() const {
    return false;
}

void GifRecorder::frame(const Frame&, double) {}

bool GifRecorder::finish(double, const uint8_t (*)[3], std::string&) {
    return true;
}

}  // namespace pc
