// SPDX-License-Identifier: MIT
#pragma once
// The one place that chooses how the window presents the picture: as
// --present asks, or, left to itself, the renderer where a GPU would scale
// it (gpu_probe.h) and the surface elsewhere; the other path when the one
// chosen cannot be had. With --verbose it says which and why.

#include <memory>
#include <string>

#include "platform/hosts/window/presenter.h"

namespace pc {

struct Options;

// Null when neither path can draw into the window.
std::unique_ptr<Presenter> choose_presenter(SDL_Window* window, const Options& options,
                                            const std::string& program);

}  // namespace pc
