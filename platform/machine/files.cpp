// SPDX-License-Identifier: MIT
#include "platform/pc.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef MODE13_SHARED_OBJECT
#include <dlfcn.h>
#endif

#include <climits>
#include <cstring>

// The installed data directory relative to the installed programs' one
// (set by the build from the install directories).
#ifndef MODE13_DATA_FROM_EXE
#define MODE13_DATA_FROM_EXE "../../share/mode13"
#endif

namespace pc {

std::string executable_dir() {
    char path[PATH_MAX];
#ifdef MODE13_SHARED_OBJECT
    // The machine inside another program (a frontend's core): the shared
    // object it is in stands for the executable.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&executable_dir), &info) || !info.dli_fname ||
        !realpath(info.dli_fname, path))
        return {};
#else
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = 0;
#endif
    char* slash = std::strrchr(path, '/');
    if (!slash) return {};
    if (slash == path) return "/";
    *slash = 0;
    return path;
}

namespace {

// Only a regular file opens as one: the host would open a directory for
// reading too, where DOS refuses, and a pipe or device would block or never
// end. The name is looked at before it is opened, so a FIFO is never opened.
FILE* open_file(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

}  // namespace

FILE* open_data_file(const char* name) {
    if (!name || !*name) return nullptr;
    if (FILE* f = open_file(name)) return f;
    if (std::strchr(name, '/')) return nullptr;
    std::string dir = executable_dir();
    if (dir.empty()) return nullptr;
    std::string beside = dir == "/" ? "/" + std::string(name) : dir + "/" + name;
    if (FILE* f = open_file(beside.c_str())) return f;
    // Installed, the programs live in PREFIX/libexec/xscreensaver and their
    // data in PREFIX/share/mode13: found from the executable, so a prefix
    // that has been moved still works.
    std::string shared = dir + "/" MODE13_DATA_FROM_EXE "/" + name;
    return open_file(shared.c_str());
}

}  // namespace pc
