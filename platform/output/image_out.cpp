// SPDX-License-Identifier: MIT
#include "platform/output/image_out.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

namespace pc {

// Writes the screen as a raw dump, a PNG or an animated GIF. Both snapshots are built whole in
// memory and handed to write_file(). The recorder runs one picture behind: frame() holds it in
// pending_ because its delay is known only when a later change or finish() gives the end time;
// write_pending() then encodes it and swaps it into last_written_, the base for the next changed
// rectangle. Without a successful start(), frame() and finish() do nothing.
bool write_vga_dump(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3],
                    std::string* error) {
    std::string e;
    bool ok = write_file(path, vga_dump_bytes(vram, dac), e);
    if (!ok && error) *error = e;
    return ok;
}

bool write_png(const std::string& path, const uint8_t* vram, const uint8_t (*dac)[3],
               std::string* error) {
    std::vector<uint8_t> rgba(size_t(kVideoBytes) * 4);
    frame_to_rgba(vram, dac, rgba.data());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenW;
    image.height = kScreenH;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    std::string e;
    bool ok = false;
    // The first call has no buffer and only reports the size needed; the second fills a string of
    // that size.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        std::string data(size, '\0');
        ok = png_image_write_to_memory(&image, data.data(), &size, 0, rgba.data(), 0, nullptr) &&
             write_file(path, std::string_view(data.data(), size), e);
    } else {
        e = "cannot write " + path + ": " + image.message;
    }
    png_image_free(&image);
    // A failure of the second encoding call leaves e empty, so the line naming the file is made
    // here.
    if (!ok && error) *error = e.empty() ? "cannot write " + path : e;
    return ok;
}

// ------------------------------------------------------------ GIF recording

namespace {

GifFileType* gif(void* p) {
    return static_cast<GifFileType*>(p);
}

// Claims all n bytes even after a failed write: FileOut keeps the error, and commit() in finish()
// reports it.
int put_bytes(GifFileType* file, const GifByteType* data, int n) {
    static_cast<FileOut*>(file->UserData)->write(data, size_t(n));
    return n;
}

ColorMapObject* make_map(const uint8_t (*dac)[3]) {
    uint32_t rgb[256];
    palette_rgb(dac, rgb);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = uint8_t(rgb[i] >> 16);
        colours[i].Green = uint8_t(rgb[i] >> 8);
        colours[i].Blue = uint8_t(rgb[i]);
    }
    return GifMakeMapObject(256, colours);
}

}  // namespace

GifRecorder::GifRecorder() = default;

GifRecorder::~GifRecorder() {
    // Still open only when finish() never ran. Closing writes through put_bytes(), so it must
    // happen here, before out_ is destroyed and removes its temporary file.
    if (gif_) {
        int err = 0;
        EGifCloseFile(gif(gif_), &err);
    }
}

bool GifRecorder::start(const std::string& path, std::string& error) {
    if (!out_.open(path, error)) return false;
    int err = 0;
    gif_ = EGifOpen(&out_, put_bytes, &err);
    if (!gif_) {
        error = "cannot write " + path + ": " + GifErrorString(err);
        out_.discard();
        return false;
    }
    return true;
}

bool GifRecorder::active() const {
    return gif_ != nullptr;
}

void GifRecorder::begin_file(const uint8_t (*dac)[3], double ms) {
    // The first frame's palette becomes the file's global colour map.
    std::memcpy(global_dac_, dac, sizeof global_dac_);
    ColorMapObject* map = make_map(dac);
    EGifPutScreenDesc(gif(gif_), kScreenW, kScreenH, 8, 0, map);
    GifFreeMapObject(map);
    // Loop for ever, as viewers expect of an animation.
    EGifPutExtensionLeader(gif(gif_), APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif(gif_), 11, "NETSCAPE2.0");
    // Sub-block 1, then the loop count as two bytes, low one first; 0 means no end.
    const unsigned char loop[3] = {1, 0, 0};
    EGifPutExtensionBlock(gif(gif_), 3, loop);
    EGifPutExtensionTrailer(gif(gif_));
    // The file's clock starts at the first frame, so the time before it is not stored.
    written_cs_ = long(ms / 10.0 + 0.5);
}

// Writes the pending frame, lasting until end_ms. Only the rectangle that
// changed since the previous frame is stored when the palette is the same.
void GifRecorder::write_pending(double end_ms) {
    if (!have_pending_ || !gif_) return;
    Held& f = pending_;
    // Delays are differences of rounded absolute times, so rounding does not pile up: from 0, ends
    // at 33.3, 66.7 and 100 ms give 3, 4 and 3. A frame stretched to 2 takes the excess from the
    // next one.
    long end_cs = long(end_ms / 10.0 + 0.5);
    long delay = end_cs - written_cs_;
    if (delay < 2) delay = 2;  // viewers slow down anything shorter
    written_cs_ += delay;

    int x0 = 0, y0 = 0, x1 = kScreenW - 1, y1 = kScreenH - 1;
    bool same_palette = std::memcmp(f.dac, global_dac_, sizeof f.dac) == 0;
    if (wrote_any_) {
        // After a palette change even pixels with equal indices have new colours, so the whole
        // frame is stored. This is separate from same_palette, which only decides whether the
        // global map will do.
        bool palette_changed_since = std::memcmp(f.dac, last_written_.dac, sizeof f.dac) != 0;
        if (!palette_changed_since) {
            // Starts inside out, so the first difference sets every edge; changes at (10, 5) and
            // (40, 7) end as 31 by 3 pixels.
            x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
            for (int y = 0; y < kScreenH; ++y) {
                const uint8_t* a = f.pixels.data() + y * kScreenW;
                const uint8_t* b = last_written_.pixels.data() + y * kScreenW;
                if (std::memcmp(a, b, kScreenW) == 0) continue;
                if (y < y0) y0 = y;
                y1 = y;
                for (int x = 0; x < kScreenW; ++x)
                    if (a[x] != b[x]) {
                        if (x < x0) x0 = x;
                        if (x > x1) x1 = x;
                    }
            }
            // Merging can bring back the picture last written; a frame is still needed to carry
            // the delay.
            if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing changed: one pixel
        }
    }
    GraphicsControlBlock gcb{};
    // The old picture must stay on the canvas, since a rectangle replaces only its own part.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = int(delay);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif(gif_), GRAPHICS_EXT_FUNC_CODE, 4, ext);
    ColorMapObject* local = same_palette ? nullptr : make_map(f.dac);
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    EGifPutImageDesc(gif(gif_), x0, y0, w, h, false, local);
    for (int y = y0; y <= y1; ++y)
        EGifPutLine(gif(gif_), const_cast<GifPixelType*>(f.pixels.data() + y * kScreenW + x0), w);
    if (local) GifFreeMapObject(local);
    // The pending frame is what a viewer shows now; its buffer takes the
    // next pending one.
    std::swap(last_written_, pending_);
    wrote_any_ = true;
}

void GifRecorder::frame(const Frame& f, double ms) {
    if (!gif_) return;
    if (have_pending_) {
        if (f.serial == pending_.serial) return;
        // Frames closer than 20 ms apart are merged: the newer one wins.
        if (!(ms - pending_.ms < 20.0 && wrote_any_)) {
            // The first frame is never merged away. Later, a merged picture keeps the earlier
            // start: with one pending from 100 ms, a change at 114 replaces it, and one at 128
            // writes it out.
            write_pending(ms);
            pending_.ms = ms;
        }
    } else {
        begin_file(f.dac, ms);
        pending_.ms = ms;
    }
    std::memcpy(pending_.pixels.data(), f.pixels, kVideoBytes);
    std::memcpy(pending_.dac, f.dac, sizeof f.dac);
    pending_.serial = f.serial;
    have_pending_ = true;
}

bool GifRecorder::finish(double ms, const uint8_t (*dac)[3], std::string& error) {
    if (!gif_) return true;
    if (have_pending_) write_pending(ms);
    // write_pending() leaves have_pending_ set, so this holds only if frame() never took a
    // picture; begin_file() has not run either, and the screen descriptor is still due.
    if (!have_pending_) {
        // Nothing was ever shown in graphics mode: a black frame keeps the
        // file a valid picture.
        ColorMapObject* map = make_map(dac);
        EGifPutScreenDesc(gif(gif_), kScreenW, kScreenH, 8, 0, map);
        EGifPutImageDesc(gif(gif_), 0, 0, kScreenW, kScreenH, false, nullptr);
        std::vector<GifPixelType> line(kScreenW, 0);
        for (int y = 0; y < kScreenH; ++y) EGifPutLine(gif(gif_), line.data(), kScreenW);
        GifFreeMapObject(map);
    }
    int err = 0;
    // Must come before commit(), which closes the file that giflib's last bytes go to.
    EGifCloseFile(gif(gif_), &err);
    gif_ = nullptr;
    return out_.commit(error);
}

}  // namespace pc
