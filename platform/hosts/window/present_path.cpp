// SPDX-License-Identifier: MIT
// The choice of the window's present path (present_path.h).

#include "platform/hosts/window/present_path.h"

#include <cstdio>

#include "platform/hosts/window/gpu_probe.h"
#include "platform/machine/options.h"

namespace pc {

std::unique_ptr<Presenter> choose_presenter(SDL_Window* window, const Options& options,
                                            const std::string& program) {
    std::string why;
    bool surface = true;
    if (options.present == PresentPath::Renderer) {
        surface = false;
        why = "asked for with --present=renderer";
    } else if (options.present == PresentPath::Surface) {
        why = "asked for with --present=surface";
    } else {
        // gpu_present() sets why on either answer, so the verbose line has a reason for both.
        surface = !gpu_present(why);
    }
    std::unique_ptr<Presenter> p;
    if (!surface) p = make_renderer_presenter(window, why);
    if (!p) p = make_surface_presenter(window, why);
    // The surface test keeps a renderer that already failed above from being tried twice. A failed
    // renderer appends to why, so the log can name the surface path beside "asked for with
    // --present=renderer; no renderer: ...".
    if (!p && surface) p = make_renderer_presenter(window, why);
    if (options.verbose)
        std::fprintf(stderr, "%s: present: %s (%s)\n", program.c_str(),
                     p ? p->name().c_str() : "renderer none", why.c_str());
    return p;
}

}  // namespace pc
