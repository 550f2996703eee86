// SPDX-License-Identifier: MIT
// The surface path (presenter.h): the picture scaled by our own code
// (scaler.h) into the window's surface, and only the rectangles that
// changed sent to the X server. Where there is no GPU, a software GL would
// cost many times more for the same picture.

#include <SDL.h>

#include <vector>

#include "platform/hosts/window/presenter.h"
#include "platform/hosts/window/scaler.h"

namespace pc {

namespace {

class SurfacePresenter : public Presenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    bool drawable_changed(int& w, int& h) override {
        SDL_Surface* s = surface();
        w = s ? s->w : 0;
        h = s ? s->h : 0;
        // SDL makes the surface anew when the window changes: its pixels
        // are then no picture of ours.
        return s != set_up_for_ || w != w_ || h != h_;
    }

    void set_up(const PictureLayout& layout) override {
        set_up_for_ = surface();
        w_ = set_up_for_ ? set_up_for_->w : 0;
        h_ = set_up_for_ ? set_up_for_->h : 0;
        if (!set_up_for_) return;
        const SDL_PixelFormat* f = set_up_for_->format;
        scaler_.configure(layout, w_, h_, f->Rshift, f->Gshift, f->Bshift);
    }

    void draw(const Frame& frame) override { paint(frame, false); }
    void redraw(const Frame& frame) override { paint(frame, true); }

    std::string name() const override { return "window surface, scaled here"; }

  private:
    SDL_Surface* surface() {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s && s->format->BytesPerPixel == 4 ? s : nullptr;
    }

    void paint(const Frame& frame, bool all) {
        SDL_Surface* s = set_up_for_;
        if (!s) return;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        changed_.clear();
        scaler_.draw(frame, static_cast<uint32_t*>(s->pixels), s->pitch, all, changed_);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (changed_.empty()) return;
        rects_.clear();
        for (const PictureRect& r : changed_) rects_.push_back({r.x, r.y, r.w, r.h});
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }

    SDL_Window* window_;
    PictureScaler scaler_;
    SDL_Surface* set_up_for_ = nullptr;  // the surface the scaler draws into
    int w_ = -1, h_ = -1;                // and its size then
    std::vector<PictureRect> changed_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window, std::string& why) {
    // SDL would otherwise put the surface on a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) {
        why += "; the window surface is not 32-bit";
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace pc
