// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/core_host.h"

#include <cmath>

#include "platform/machine/machine.h"
#include "platform/output/overlay.h"

namespace pc::retro {

CoreHost::CoreHost(Coroutine& coroutine)
    : coroutine_(coroutine), pixels_(kTextPictureW * kTextPictureH) {}

void CoreHost::draw(bool sound) {
    Machine& m = machine();
    ++blink_;
    if (m.vga.mode == 0x13) {
        const Frame* f = &m.frame;
        if (m.help_shown) {
            draw_text_box(m.frame, m.key_help, help_);
            f = &help_;
        }
        uint32_t rgb[256];
        f->rgb(rgb);
        width_ = kScreenW;
        height_ = kScreenH;
        for (int i = 0; i < kVideoBytes; ++i) pixels_[size_t(i)] = rgb[f->pixels[i]];
    } else {
        const TextScreen& t = m.text;
        width_ = kTextPictureW;
        height_ = kTextPictureH;
        draw_text_picture(t.cells, t.col, t.row, t.cursor_shape, blink_, pixels_.data());
    }
    if (sound)
        sound_.next(samples_);
    else
        std::fill(std::begin(samples_), std::end(samples_), int16_t(0));
}

void CoreHost::draw_still() {
    draw(false);
}

void CoreHost::hand_over(bool sound) {
    draw(sound);
    coroutine_.yield();
    Machine& m = machine();
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::Key:
                m.key(e.word);
                break;
            case Event::Pause:
                m.pause();
                break;
            case Event::Motion:
                m.mouse_motion(e.a, e.b);
                break;
            case Event::Button:
                m.mouse_button(e.a, e.b != 0);
                break;
        }
    }
}

void CoreHost::pump(InputSink&, bool) {
    // Every refresh the machine has passed since the last hand-over is a
    // frame of its own, so that the frontend's frames keep virtual time:
    // work that spans three refreshes shows its picture three times.
    int64_t passed = std::llround(machine().clock.next_retrace_ns / kRetracePeriodNs) - 1;
    while (retraces_ < passed) {
        ++retraces_;
        hand_over(true);
    }
}

void CoreHost::idle(double) {
    hand_over(false);
}

// The speaker's tones are on the machine's sound track already.
void CoreHost::tone(uint32_t, double) {}

std::unique_ptr<SoundInput> CoreHost::open_sound_input(const SoundSource& source) {
    return make_sound_input(source, nullptr);
}

}  // namespace pc::retro
