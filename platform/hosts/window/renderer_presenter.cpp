// SPDX-License-Identifier: MIT
// The renderer path (presenter.h): SDL's accelerated renderer. The frame
// goes into a 320 x 200 texture, is scaled by whole steps with nearest
// pixels into a texture of its own, and the GPU blends that to the
// window's size, so that rows stay even.

#include <SDL.h>

#include "platform/hosts/window/presenter.h"

namespace pc {

namespace {

class RendererPresenter : public Presenter {
  public:
    ~RendererPresenter() override {
        if (step_texture_) SDL_DestroyTexture(step_texture_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    bool create(SDL_Window* window) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, 0);
        if (!renderer_) return false;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
        return texture_ != nullptr;
    }

    bool drawable_changed(int& w, int& h) override {
        w = h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return w != w_ || h != h_;
    }

    void set_up(const PictureLayout& layout) override {
        SDL_GetRendererOutputSize(renderer_, &w_, &h_);
        rect_ = {layout.rect.x, layout.rect.y, layout.rect.w, layout.rect.h};
        if (step_texture_) SDL_DestroyTexture(step_texture_);
        step_texture_ = nullptr;
        if ((layout.blend_x || layout.blend_y) && SDL_RenderTargetSupported(renderer_)) {
            step_texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  kScreenW * layout.step_x, kScreenH * layout.step_y);
            if (step_texture_) SDL_SetTextureScaleMode(step_texture_, SDL_ScaleModeLinear);
        }
    }

    // The whole frame each time: the GPU's work, not ours.
    void draw(const Frame& frame) override {
        upload(frame);
        SDL_Texture* source = texture_;
        if (step_texture_ && SDL_SetRenderTarget(renderer_, step_texture_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            source = step_texture_;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, source, nullptr, &rect_);
        SDL_RenderPresent(renderer_);
    }
    void redraw(const Frame& frame) override { draw(frame); }

    std::string name() const override {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        return std::string("renderer ") + (info.name ? info.name : "none");
    }

  private:
    void upload(const Frame& frame) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        uint32_t lut[256];
        palette_argb32(frame.dac, lut);
        for (int y = 0; y < kScreenH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = frame.pixels + y * kScreenW;
            for (int x = 0; x < kScreenW; ++x) row[x] = lut[src[x]];
        }
        SDL_UnlockTexture(texture_);
    }

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;       // the frame, 320 x 200
    SDL_Texture* step_texture_ = nullptr;  // the frame in whole steps
    SDL_Rect rect_{};                      // where the picture goes
    int w_ = -1, h_ = -1;                  // the output size set up for
};

}  // namespace

std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, std::string& why) {
    auto p = std::make_unique<RendererPresenter>();
    if (p->create(window)) return p;
    why += std::string("; no renderer: ") + SDL_GetError();
    return nullptr;
}

}  // namespace pc
