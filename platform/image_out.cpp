/*
 * Turns palette indices in video memory and the DAC's colours into dumps, PNGs, pixel buffers and
 * GIF recordings. The single pictures work from their arguments alone, while a recording lives in
 * one shared recorder that is started, fed frames and finished in that order. A GIF stores a
 * frame's delay ahead of its pixels, so the newest frame is held as pending until the next change,
 * or the end, tells how long it lasted.
 */
#include "platform/image_out.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine.h"

namespace pc {

bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3]) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(vram, 1, kVideoBytes, f) == size_t(kVideoBytes) &&
              std::fwrite(dac, 1, 768, f) == 768;
    // The close comes first in the test so that it happens even after a failed write, and because
    // buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

void frame_to_rgba(const uint8_t* vram, const uint8_t (*dac)[3], uint8_t* out) {
    uint8_t lut[256][4];
    // The colours are widened once per palette entry, not once per pixel: 63 becomes 252 | 3 =
    // 255, so full brightness stays full.
    for (int i = 0; i < 256; ++i) {
        lut[i][0] = dac_to_8bit(dac[i][0]);
        lut[i][1] = dac_to_8bit(dac[i][1]);
        lut[i][2] = dac_to_8bit(dac[i][2]);
        lut[i][3] = 255;
    }
    for (int i = 0; i < kVideoBytes; ++i) std::memcpy(out + 4 * i, lut[vram[i]], 4);
}

// Built with shifts, so the value is the same on any byte order: a DAC entry of 63, 0, 0 gives
// 0xFFFF0000.
void frame_to_argb32(const uint8_t* vram, const uint8_t (*dac)[3], uint32_t* out) {
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | uint32_t(dac_to_8bit(dac[i][0])) << 16 |
                 uint32_t(dac_to_8bit(dac[i][1])) << 8 | dac_to_8bit(dac[i][2]);
    for (int i = 0; i < kVideoBytes; ++i) out[i] = lut[vram[i]];
}

bool write_png(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3]) {
    std::vector<uint8_t> rgba(size_t(kVideoBytes) * 4);
    frame_to_rgba(vram, dac, rgba.data());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenW;
    image.height = kScreenH;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, as frame_to_rgba leaves
    // them.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// ------------------------------------------------------------ GIF recording

namespace {

struct Frame {
    std::vector<uint8_t> pixels;  // 64,000 indices
    uint8_t dac[256][3];
    // When the frame was first kept; merging a newer picture into it leaves this alone. Not set in
    // last_written.
    double ms;
};

struct Recorder {
    GifFileType* gif = nullptr;
    std::string path;
    bool have_pending = false;
    Frame pending;       // shown, delay not yet known
    Frame last_written;  // what the viewer shows now
    bool wrote_any = false;
    // The first frame's palette, to tell which later frames need a colour map of their own.
    uint8_t global_dac[256][3];
    long written_cs = 0;  // centiseconds of frames written so far
};

Recorder& rec() {
    static Recorder r;
    return r;
}

ColorMapObject* make_map(const uint8_t (*dac)[3]) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = dac_to_8bit(dac[i][0]);
        colours[i].Green = dac_to_8bit(dac[i][1]);
        colours[i].Blue = dac_to_8bit(dac[i][2]);
    }
    return GifMakeMapObject(256, colours);
}

// Writes the pending frame, lasting until end_ms. Only the rectangle that
// changed since the previous frame is stored when the palette is the same.
void write_pending(double end_ms) {
    Recorder& r = rec();
    if (!r.have_pending || !r.gif) return;
    Frame& f = r.pending;
    long end_cs = long(end_ms / 10.0 + 0.5);
    // Measured from the total written, not from the last frame's time, so rounding does not add
    // up: with 100 written, an end at 1035 ms rounds to 104 and gives 4. A delay raised to 2 puts
    // the total ahead, and later delays shrink to make up for it.
    long delay = end_cs - r.written_cs;
    if (delay < 2) delay = 2;  // viewers slow down anything shorter
    r.written_cs += delay;

    int x0 = 0, y0 = 0, x1 = kScreenW - 1, y1 = kScreenH - 1;
    bool same_palette = std::memcmp(f.dac, r.global_dac, sizeof f.dac) == 0;
    if (r.wrote_any) {
        // Equal indices mean equal colours only under the same palette as the picture before, so
        // any palette change stores the whole screen. This is a separate question from
        // same_palette, which only decides whether a local map is written.
        bool palette_changed_since = std::memcmp(f.dac, r.last_written.dac, sizeof f.dac) != 0;
        if (!palette_changed_since) {
            // An inside-out rectangle: the first differing pixel sets all four edges, and x1 stays
            // -1 if there is none.
            x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
            for (int y = 0; y < kScreenH; ++y) {
                const uint8_t* a = f.pixels.data() + y * kScreenW;
                const uint8_t* b = r.last_written.pixels.data() + y * kScreenW;
                if (std::memcmp(a, b, kScreenW) == 0) continue;
                if (y < y0) y0 = y;
                y1 = y;
                for (int x = 0; x < kScreenW; ++x)
                    if (a[x] != b[x]) {
                        if (x < x0) x0 = x;
                        if (x > x1) x1 = x;
                    }
            }
            if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing changed: one pixel
        }
    }
    GraphicsControlBlock gcb{};
    // The earlier picture must stay in place, since a partial rectangle is drawn over it.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = int(delay);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(r.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    ColorMapObject* local = same_palette ? nullptr : make_map(f.dac);
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    EGifPutImageDesc(r.gif, x0, y0, w, h, false, local);
    for (int y = y0; y <= y1; ++y)
        EGifPutLine(r.gif, const_cast<GifPixelType*>(f.pixels.data() + y * kScreenW + x0), w);
    if (local) GifFreeMapObject(local);
    r.last_written.pixels = f.pixels;
    std::memcpy(r.last_written.dac, f.dac, sizeof f.dac);
    r.wrote_any = true;
}

}  // namespace

bool start_recording(const std::string& path, std::string& error) {
    Recorder& r = rec();
    int err = 0;
    r.gif = EGifOpenFileName(path.c_str(), false, &err);
    if (!r.gif) {
        error = "cannot write " + path + ": " + GifErrorString(err);
        return false;
    }
    r.path = path;
    return true;
}

void record_frame(double now_ns) {
    Recorder& r = rec();
    Machine& m = machine();
    // Outside mode 0x13 nothing is kept, so the pending frame simply lasts longer.
    if (!r.gif || m.mode != 0x13) return;
    double ms = now_ns / 1e6;
    if (r.have_pending) {
        bool same = std::memcmp(r.pending.pixels.data(), m.vram, kVideoBytes) == 0 &&
                    std::memcmp(r.pending.dac, m.dac, sizeof m.dac) == 0;
        if (same) return;
        // Frames closer than 20 ms apart are merged: the newer one wins.
        if (ms - r.pending.ms < 20.0 && r.wrote_any) {
            // pending.ms is left as it was, so a run of quick changes cannot put off writing for
            // ever: pending since 100 ms, a change at 110 is merged and one at 121 writes the
            // frame.
            r.pending.pixels.assign(m.vram, m.vram + kVideoBytes);
            std::memcpy(r.pending.dac, m.dac, sizeof m.dac);
            return;
        }
        // The new picture's time is the old one's end; this must come before pending is
        // overwritten below.
        write_pending(ms);
    } else {
        // First frame: its palette becomes the file's global colour map.
        std::memcpy(r.global_dac, m.dac, sizeof m.dac);
        ColorMapObject* map = make_map(m.dac);
        EGifPutScreenDesc(r.gif, kScreenW, kScreenH, 8, 0, map);
        GifFreeMapObject(map);
        // Loop for ever, as viewers expect of an animation.
        EGifPutExtensionLeader(r.gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(r.gif, 11, "NETSCAPE2.0");
        // A sub-block number of 1, then a 16-bit loop count whose 0 means without end.
        const unsigned char loop[3] = {1, 0, 0};
        EGifPutExtensionBlock(r.gif, 3, loop);
        EGifPutExtensionTrailer(r.gif);
        // The count starts at the first frame's own time, or its delay would include all the time
        // before it.
        r.written_cs = long(ms / 10.0 + 0.5);
    }
    r.pending.pixels.assign(m.vram, m.vram + kVideoBytes);
    std::memcpy(r.pending.dac, m.dac, sizeof m.dac);
    r.pending.ms = ms;
    r.have_pending = true;
}

void finish_recording(double now_ns) {
    Recorder& r = rec();
    if (!r.gif) return;
    // write_pending leaves have_pending set, so the black frame below is not added after a real
    // one.
    if (r.have_pending) write_pending(now_ns / 1e6);
    if (!r.have_pending) {
        // Nothing was ever shown in graphics mode: a black frame keeps the
        // file a valid picture.
        ColorMapObject* map = make_map(machine().dac);
        EGifPutScreenDesc(r.gif, kScreenW, kScreenH, 8, 0, map);
        EGifPutImageDesc(r.gif, 0, 0, kScreenW, kScreenH, false, nullptr);
        std::vector<GifPixelType> line(kScreenW, 0);
        for (int y = 0; y < kScreenH; ++y) EGifPutLine(r.gif, line.data(), kScreenW);
        GifFreeMapObject(map);
    }
    int err = 0;
    EGifCloseFile(r.gif, &err);
    // With no file open, later calls to record_frame and finish_recording return at once.
    r.gif = nullptr;
}

}  // namespace pc
