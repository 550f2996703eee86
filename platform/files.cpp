/*
 * Opens data files by the name as given, then beside the executable that /proc/self/exe points to.
 */
#include "platform/files.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace pc {

std::string executable_dir() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so one byte stays free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash) return {};
    // Cutting "/prog" at its slash would leave an empty string, which open_data_file takes as
    // failure.
    if (slash == path) return "/";
    *slash = 0;
    return path;
}

FILE* open_data_file(const char* name) {
    if (!name || !*name) return nullptr;
    if (FILE* f = std::fopen(name, "rb")) return f;
    if (std::strchr(name, '/')) return nullptr;
    std::string dir = executable_dir();
    if (dir.empty()) return nullptr;
    std::string beside = dir == "/" ? "/" + std::string(name) : dir + "/" + name;
    return std::fopen(beside.c_str(), "rb");
}

}  // namespace pc
