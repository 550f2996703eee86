// SPDX-License-Identifier: MIT
// The GPU probe (gpu_probe.h): a GPU device, then the GL a hidden window
// gets.

#include "platform/hosts/window/gpu_probe.h"

#include <SDL.h>
#include <glob.h>

#include <cstring>

namespace pc {

namespace {

// The GL renderer's name is one of Mesa's software rasterisers (or none).
bool software_gl(const char* name) {
    if (!name) return true;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

bool gpu_present(std::string& why) {
    glob_t g{};
    bool devices = glob("/dev/dri/card*", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    if (!devices) {
        why = "no GPU device in /dev/dri";
        return false;
    }
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) {
        why = std::string("no GL window: ") + SDL_GetError();
        return false;
    }
    bool gpu = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name =
            get ? reinterpret_cast<const char*>(get(0x1F01 /* GL_RENDERER */)) : nullptr;
        why = std::string("GL renderer ") + (name ? name : "unknown");
        gpu = !software_gl(name);
        if (!gpu) why = "software " + why;
        SDL_GL_DeleteContext(context);
    } else {
        why = std::string("no GL context: ") + SDL_GetError();
    }
    SDL_DestroyWindow(probe);
    return gpu;
}

}  // namespace pc
