// SPDX-License-Identifier: MIT
// The suite's icon, drawn from a frame of one of its programs: a square cut
// from a .vga snapshot (as --snap writes it), shown as the CRT showed it
// (each row 1.2 times as tall as a pixel is wide) inside a rounded screen
// with a dark bezel. Writes mode13.svg (every lit pixel a rectangle, so the
// picture stays sharp at any size) and mode13-SIZE.png for each size.
//
//   make_icon SNAPSHOT.vga X Y WIDTH OUTDIR SIZE...
//
// X, Y is the top left pixel of the cut and WIDTH its width; its height is
// WIDTH / 1.2 rows, which makes it square on the screen.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/output/file_out.h"
#include "platform/output/frame.h"

namespace {

constexpr double kRowAspect = 1.2;  // a 320 x 200 picture shown at 4:3
constexpr uint32_t kBezel = 0x383838;
constexpr double kCorner = 0.14;  // the corner's radius, a share of the side
constexpr double kBezelWidth = 1.0 / 28;

struct Cut {
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
};

int luma(uint32_t c) {
    return int((c >> 16) & 255) * 3 + int((c >> 8) & 255) * 6 + int(c & 255);
}

// How much of the pixel (px, py) of a side-long square lies inside the
// rounded square of that side shrunk by `inset` on every edge (4 x 4
// samples).
double inside(int px, int py, double side, double inset) {
    double r = std::max(0.0, side * kCorner - inset);
    double lo = inset, hi = side - inset;
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            double x = px + (sx + 0.5) / 4, y = py + (sy + 0.5) / 4;
            if (x < lo || x > hi || y < lo || y > hi) continue;
            double cx = std::clamp(x, lo + r, hi - r), cy = std::clamp(y, lo + r, hi - r);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) ++hits;
        }
    return hits / 16.0;
}

// The cut at `size` x `size`: where a pixel of the icon covers several of
// the picture, the brightest of them (a single spark stays); where it
// covers parts of a few, their mix by the share each covers.
std::vector<uint32_t> scaled(const Cut& cut, int size) {
    std::vector<uint32_t> out(size_t(size) * size_t(size));
    double fx = double(cut.w) / size, fy = double(cut.h) / size;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            double x0 = i * fx, x1 = (i + 1) * fx, y0 = j * fy, y1 = (j + 1) * fy;
            double sum[3] = {0, 0, 0}, area = 0;
            uint32_t brightest = 0;
            for (int y = int(y0); y < std::min(cut.h, int(std::ceil(y1))); ++y)
                for (int x = int(x0); x < std::min(cut.w, int(std::ceil(x1))); ++x) {
                    uint32_t c = cut.at(x, y);
                    if (luma(c) > luma(brightest)) brightest = c;
                    double a = (std::min(x1, x + 1.0) - std::max(x0, double(x))) *
                               (std::min(y1, y + 1.0) - std::max(y0, double(y)));
                    for (int k = 0; k < 3; ++k) sum[k] += a * ((c >> (16 - 8 * k)) & 255);
                    area += a;
                }
            uint32_t mixed = 0;
            for (int k = 0; k < 3; ++k)
                mixed |= uint32_t(std::lround(sum[k] / area)) << (16 - 8 * k);
            out[size_t(j) * size_t(size) + size_t(i)] = fx >= 1 && fy >= 1 ? brightest : mixed;
        }
    return out;
}

std::string write_png_icon(const std::string& path, const Cut& cut, int size) {
    std::vector<uint32_t> picture = scaled(cut, size);
    double bezel = std::max(1.0, size * kBezelWidth);
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double outer = inside(x, y, size, 0), screen = inside(x, y, size, bezel);
            uint32_t p = picture[size_t(y) * size_t(size) + size_t(x)];
            uint8_t* o = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                double on = (p >> (16 - 8 * k)) & 255, off = (kBezel >> (16 - 8 * k)) & 255;
                double mix = outer > 0 ? (screen * on + (outer - screen) * off) / outer : 0;
                o[k] = uint8_t(std::lround(mix));
            }
            o[3] = uint8_t(std::lround(outer * 255));
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    std::string data, error;
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) {
        data.resize(bytes);
        png_image_write_to_memory(&image, data.data(), &bytes, 0, rgba.data(), 0, nullptr);
    }
    png_image_free(&image);
    if (data.empty()) return "cannot encode " + path;
    if (!pc::write_file(path, data, error)) return error;
    return {};
}

std::string hex(uint32_t c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", unsigned(c));
    return s;
}

// The picture in units of its pixels' width: runs of one colour on a row
// as one rectangle each, the black ground left to the screen's fill.
std::string svg(const Cut& cut) {
    double side = cut.w;
    double r = side * kCorner, b = side * kBezelWidth;
    std::string s;
    char line[256];
    std::snprintf(line, sizeof line,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                  "viewBox=\"0 0 %g %g\" shape-rendering=\"crispEdges\">\n",
                  side, side);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!-- SPDX-License-Identifier: MIT -->\n";
    s += "<!-- The mode13 icon: a frame of crosswarp (dist/icons/make_icon.cpp). -->\n";
    s += line;
    std::snprintf(line, sizeof line,
                  "<defs><clipPath id=\"screen\"><rect x=\"%g\" y=\"%g\" width=\"%g\" "
                  "height=\"%g\" rx=\"%g\"/></clipPath></defs>\n",
                  b, b, side - 2 * b, side - 2 * b, r - b);
    s += line;
    std::snprintf(line, sizeof line,
                  "<rect width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\" "
                  "shape-rendering=\"geometricPrecision\"/>\n",
                  side, side, r, hex(kBezel).c_str());
    s += line;
    std::snprintf(line, sizeof line,
                  "<g clip-path=\"url(#screen)\">\n<rect width=\"%g\" height=\"%g\" "
                  "fill=\"#000000\"/>\n",
                  side, side);
    s += line;
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w;) {
            uint32_t c = cut.at(x, y);
            int run = 1;
            while (x + run < cut.w && cut.at(x + run, y) == c) ++run;
            if (c != 0) {
                std::snprintf(line, sizeof line,
                              "<rect x=\"%d\" y=\"%g\" width=\"%d\" height=\"%g\" fill=\"%s\"/>\n",
                              x, y * kRowAspect, run, kRowAspect, hex(c).c_str());
                s += line;
            }
            x += run;
        }
    s += "</g>\n</svg>\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: make_icon SNAPSHOT.vga X Y WIDTH OUTDIR SIZE...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (dump.size() != size_t(pc::kVideoBytes) + 768) {
        std::fprintf(stderr, "make_icon: %s is no .vga snapshot\n", argv[1]);
        return 1;
    }
    int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    Cut cut;
    cut.w = std::atoi(argv[4]);
    cut.h = int(std::lround(cut.w / kRowAspect));
    if (cut.w < 8 || x0 < 0 || y0 < 0 || x0 + cut.w > pc::kScreenW || y0 + cut.h > pc::kScreenH) {
        std::fprintf(stderr, "make_icon: the cut is not inside the picture\n");
        return 2;
    }
    uint8_t dac[256][3];
    std::memcpy(dac, dump.data() + pc::kVideoBytes, sizeof dac);
    uint32_t rgb[256];
    pc::palette_rgb(dac, rgb);
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x)
            cut.rgb.push_back(rgb[uint8_t(dump[size_t(y0 + y) * pc::kScreenW + size_t(x0 + x)])]);

    std::string out = argv[5], error;
    if (!pc::write_file(out + "/mode13.svg", svg(cut), error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 1;
    }
    for (int i = 6; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icon: no icon of %s pixels\n", argv[i]);
            return 2;
        }
        error = write_png_icon(out + "/mode13-" + std::to_string(size) + ".png", cut, size);
        if (!error.empty()) {
            std::fprintf(stderr, "make_icon: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
