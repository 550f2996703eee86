// SPDX-License-Identifier: MIT
#pragma once
// The host inside a libretro frontend. The machine runs on the program's
// thread (a co-routine of the frontend's, coroutine.h); at each retrace this
// host makes the frame the frontend shows (the picture of mode 0x13, or the
// text screen drawn as the VGA draws it) and the sound of that refresh's
// span of virtual time, and hands control back. What the user does in the
// frontend reaches the machine when it runs again, at that retrace.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/hosts/libretro/coroutine.h"
#include "platform/hosts/libretro/frame_sound.h"
#include "platform/output/frame.h"
#include "platform/output/text_picture.h"

namespace pc::retro {

class CoreHost : public Host {
  public:
    // Made for each run, after the machine is made afresh and its options
    // checked (the sound of the run is the machine's).
    explicit CoreHost(Coroutine& coroutine);

    // What the last hand-over made: width x height pixels of 0x00RRGGBB and
    // kSamplesPerRetrace stereo samples.
    const uint32_t* pixels() const { return pixels_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    const int16_t* samples() const { return samples_; }
    // Retraces handed over since the run began.
    int64_t retraces() const { return retraces_; }

    // Input for the machine, delivered when it next runs.
    void key(uint16_t word) { queue_.push_back({Event::Key, word, 0, 0}); }
    void pause() { queue_.push_back({Event::Pause, 0, 0, 0}); }
    void mouse_motion(int dx, int dy) { queue_.push_back({Event::Motion, 0, dx, dy}); }
    void mouse_button(int button, bool down) { queue_.push_back({Event::Button, 0, button, down}); }

    // The screen as it stands, drawn again once the program has ended: its
    // closing text, with the cursor blinking on. No sound.
    void draw_still();

    bool live() const override { return true; }
    bool enter_graphics(std::string&) override { return true; }
    void leave_graphics() override {}
    // The frame is taken from the machine at the retrace, not here, so that
    // every retrace is shown whatever the wall clock says.
    void present(const Frame&) override {}
    void pump(InputSink& sink, bool text_mode) override;
    // The frontend paces the run: one retrace per frame.
    void sleep(double) override {}
    // The machine stands still (Pause): a frame of the same picture and no
    // virtual time.
    void idle(double) override;
    bool input_ended() const override { return false; }
    void tone(uint32_t hz, double ms) override;
    // The card hears what every host's card hears (the generated sources,
    // a file's samples by sample number); the frontend gives no capture
    // device, so the default and named devices are silent.
    std::unique_ptr<SoundInput> open_sound_input(const SoundSource& source) override;
    void shutdown() override {}

  private:
    struct Event {
        enum Kind { Key, Pause, Motion, Button } kind;
        uint16_t word;
        int a, b;
    };

    void draw(bool sound);
    void hand_over(bool sound);

    Coroutine& coroutine_;
    FrameSound sound_;
    std::vector<Event> queue_;
    std::vector<uint32_t> pixels_;
    int width_ = kScreenW, height_ = kScreenH;
    int16_t samples_[kSamplesPerRetrace * 2] = {};
    int64_t retraces_ = 0;
    uint64_t blink_ = 0;
    Frame help_;  // the picture with the program's keys over it (F1)
};

}  // namespace pc::retro
