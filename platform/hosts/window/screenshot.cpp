// The window's screenshots (screenshot.h).

#include "platform/hosts/window/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/output/image_out.h"

namespace pc {

void save_screenshot(const Frame& frame, const std::string& out_dir, const std::string& program) {
    char stamp[32];
    std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string path;
    struct stat st;
    for (int n = 1;; ++n) {
        path = out_dir + "/" + program + "-" + stamp + "-" + std::to_string(n) + ".png";
        if (lstat(path.c_str(), &st) != 0) break;
    }
    std::string error;
    if (write_png(path, frame.pixels, frame.dac, &error))
        std::fprintf(stderr, "%s: screenshot saved as %s\n", program.c_str(), path.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
}

}  // namespace pc
