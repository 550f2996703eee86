// SPDX-License-Identifier: MIT
#include "platform/output/apng_out.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef MODE13_HAVE_ZLIB
#include <zlib.h>
#endif

namespace pc {

namespace {

constexpr size_t kRgbBytes = size_t(kVideoBytes) * 3;
// A frame lasts at most 65,535 ms (its 16-bit delay); a longer one is
// continued by frames that change nothing.
constexpr long kMaxDelayMs = 65535;

void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

void frame_rgb(const Frame& f, uint8_t* out) {
    uint32_t rgb[256];
    f.rgb(rgb);
    for (int i = 0; i < kVideoBytes; ++i) {
        uint32_t c = rgb[f.pixels[i]];
        out[3 * i] = uint8_t(c >> 16);
        out[3 * i + 1] = uint8_t(c >> 8);
        out[3 * i + 2] = uint8_t(c);
    }
}

// One filtered row (its filter byte first): of None, Sub and Up, the one
// whose bytes sum smallest as signed values, which deflate then packs best.
void filter_row(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* out) {
    long none = 0, sub = 0, up = 0;
    for (size_t i = 0; i < n; ++i) {
        none += std::abs(int(int8_t(row[i])));
        sub += std::abs(int(int8_t(uint8_t(row[i] - (i >= 3 ? row[i - 3] : 0)))));
        if (above) up += std::abs(int(int8_t(uint8_t(row[i] - above[i]))));
    }
    int kind = 0;
    long best = none;
    if (sub < best) kind = 1, best = sub;
    if (above && up < best) kind = 2;
    out[0] = uint8_t(kind);
    for (size_t i = 0; i < n; ++i) {
        uint8_t prior = kind == 1 ? (i >= 3 ? row[i - 3] : 0) : kind == 2 ? above[i] : 0;
        out[1 + i] = uint8_t(row[i] - prior);
    }
}

// A PNG chunk: length, type, data, and the CRC of type and data.
std::vector<uint8_t> chunk_bytes(const char type[4], const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes;
    put32(bytes, uint32_t(data.size()));
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
#ifdef MODE13_HAVE_ZLIB
    uLong crc = crc32(0, bytes.data() + 4, uInt(bytes.size() - 4));
#else
    uint32_t crc = 0;
#endif
    put32(bytes, uint32_t(crc));
    return bytes;
}

}  // namespace

void ApngRecorder::put(const void* data, size_t n) {
    if (in_memory_)
        memory_.append(static_cast<const char*>(data), n);
    else
        out_.write(data, n);
}

void ApngRecorder::chunk(const char type[4], const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = chunk_bytes(type, data);
    put(bytes.data(), bytes.size());
}

bool ApngRecorder::start(const std::string& path, std::string& error) {
#ifndef MODE13_HAVE_ZLIB
    error = "cannot write " + path + ": this build records no PNG animations (it has no zlib)";
    return false;
#else
    if (!out_.open(path, error)) return false;
    in_memory_ = !out_.seekable();
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put(signature, sizeof signature);
    std::vector<uint8_t> ihdr;
    put32(ihdr, kScreenW);
    put32(ihdr, kScreenH);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
    chunk("IHDR", ihdr);
    // 6 pixels a unit across and 5 down: a pixel is 5 wide to 6 tall.
    std::vector<uint8_t> phys;
    put32(phys, 6);
    put32(phys, 5);
    phys.push_back(0);
    chunk("pHYs", phys);
    actl_at_ = in_memory_ ? int64_t(memory_.size()) : out_.tell();
    std::vector<uint8_t> actl;
    put32(actl, 0);  // the frame count, written at the end
    put32(actl, 0);  // loop for ever
    chunk("acTL", actl);
    pending_.assign(kRgbBytes, 0);
    written_.assign(kRgbBytes, 0);
    rgb_.resize(kRgbBytes);
    started_ = true;
    return true;
#endif
}

void ApngRecorder::frame(const Frame& f, double run_ms) {
    if (!started_ || (have_pending_ && f.serial == pending_serial_)) return;
    double ms = run_ms - start_ms_;
    pending_serial_ = f.serial;
    if (!have_pending_ && std::lround(ms) > 0) {
        // Black from the run's start to the first picture.
        std::fill(pending_.begin(), pending_.end(), 0);
        pending_ms_ = 0;
        have_pending_ = true;
    }
    frame_rgb(f, rgb_.data());
    if (have_pending_) {
        if (std::memcmp(rgb_.data(), pending_.data(), kRgbBytes) == 0) return;
        write_pending(ms);
    }
    std::swap(pending_, rgb_);
    pending_ms_ = ms;
    have_pending_ = true;
}

// Writes the pending frame, lasting until end_ms: the rectangle that
// differs from what a viewer shows now (the whole picture at first).
void ApngRecorder::write_pending(double end_ms) {
    long end = std::lround(end_ms);
    long delay = end - written_ms_;
    if (delay < 1) delay = 1;
    int x0 = 0, y0 = 0, x1 = kScreenW - 1, y1 = kScreenH - 1;
    if (wrote_any_) {
        x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
        const size_t line = size_t(kScreenW) * 3;
        for (int y = 0; y < kScreenH; ++y) {
            const uint8_t* a = pending_.data() + y * line;
            const uint8_t* b = written_.data() + y * line;
            if (std::memcmp(a, b, line) == 0) continue;
            if (y < y0) y0 = y;
            y1 = y;
            for (int x = 0; x < kScreenW; ++x)
                if (std::memcmp(a + 3 * x, b + 3 * x, 3) != 0) {
                    if (x < x0) x0 = x;
                    if (x > x1) x1 = x;
                }
        }
        if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // the same picture: one pixel
    }
    std::memcpy(written_.data(), pending_.data(), kRgbBytes);
    long first = delay < kMaxDelayMs ? delay : kMaxDelayMs;
    write_piece(x0, y0, x1, y1, first);
    for (long left = delay - first; left > 0; left -= kMaxDelayMs)
        write_piece(0, 0, 0, 0, left < kMaxDelayMs ? left : kMaxDelayMs);
    written_ms_ += delay;
    wrote_any_ = true;
}

void ApngRecorder::write_piece(int x0, int y0, int x1, int y1, long delay_ms) {
#ifdef MODE13_HAVE_ZLIB
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> fctl;
    put32(fctl, sequence_++);
    put32(fctl, uint32_t(w));
    put32(fctl, uint32_t(h));
    put32(fctl, uint32_t(x0));
    put32(fctl, uint32_t(y0));
    put16(fctl, uint32_t(delay_ms));
    put16(fctl, 1000);
    fctl.push_back(0);  // keep the frame for the next one to draw over
    fctl.push_back(0);  // replace the rectangle's pixels
    chunk("fcTL", fctl);

    const size_t n = size_t(w) * 3, line = size_t(kScreenW) * 3;
    rows_.resize(size_t(h) * (n + 1));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = written_.data() + size_t(y0 + y) * line + size_t(x0) * 3;
        filter_row(row, y > 0 ? row - line : nullptr, n, rows_.data() + size_t(y) * (n + 1));
    }
    uLongf packed = compressBound(uLong(rows_.size()));
    std::vector<uint8_t> data;
    if (frames_ > 0) put32(data, sequence_++);
    size_t head = data.size();
    data.resize(head + packed);
    compress2(data.data() + head, &packed, rows_.data(), uLong(rows_.size()), 6);
    data.resize(head + packed);
    chunk(frames_ == 0 ? "IDAT" : "fdAT", data);
    ++frames_;
#else
    (void)x0, (void)y0, (void)x1, (void)y1, (void)delay_ms;
#endif
}

bool ApngRecorder::finish(double ms, const uint8_t (*)[3], std::string& error) {
    if (!started_) return true;
    started_ = false;
    if (!have_pending_) {
        // Nothing was ever shown: one black frame for the whole run.
        std::fill(pending_.begin(), pending_.end(), 0);
        have_pending_ = true;
    }
    write_pending(ms - start_ms_);
    chunk("IEND", {});
    std::vector<uint8_t> actl;
    put32(actl, frames_);
    put32(actl, 0);
    std::vector<uint8_t> bytes = chunk_bytes("acTL", actl);
    if (in_memory_) {
        memory_.replace(size_t(actl_at_), bytes.size(), reinterpret_cast<const char*>(bytes.data()),
                        bytes.size());
        out_.write(memory_.data(), memory_.size());
        memory_.clear();
    } else if (out_.seek(actl_at_, SEEK_SET) >= 0) {
        out_.write(bytes.data(), bytes.size());
        out_.seek(0, SEEK_END);
    }
    return out_.commit(error);
}

}  // namespace pc
