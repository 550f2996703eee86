// SPDX-License-Identifier: MIT
#pragma once
// How the window puts the picture on the screen: the one interface of its
// two paths, each in a file of its own (surface_presenter.cpp,
// renderer_presenter.cpp); present_path.h chooses between them.

#include <memory>
#include <string>

#include "platform/hosts/window/layout.h"
#include "platform/output/frame.h"

struct SDL_Window;

namespace pc {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // The size in pixels of what the picture is drawn into now (0 x 0 for
    // nothing); true when that is not what it was last set up for: another
    // size, or pixels SDL made anew.
    virtual bool drawable_changed(int& w, int& h) = 0;
    // Set up for the drawable as it is now, the picture laid out for its
    // size: the next draw is the whole of it.
    virtual void set_up(const PictureLayout& layout) = 0;
    // Draws what changed since the last draw.
    virtual void draw(const Frame& frame) = 0;
    // Draws all of it again, the bars around it included.
    virtual void redraw(const Frame& frame) = 0;
    // What it is, for --verbose.
    virtual std::string name() const = 0;
};

// The surface path: our scaler into the window's surface, only the changed
// rectangles sent to the server. Null, with the reason added to `why`,
// where the surface is not 32-bit.
std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window, std::string& why);

// The renderer path: SDL's renderer, the frame as a texture scaled by whole
// steps into a second one and the last step blended by the GPU. Null, with
// the reason added to `why`, where SDL has no renderer for the window.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, std::string& why);

}  // namespace pc
