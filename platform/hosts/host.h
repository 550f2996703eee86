// SPDX-License-Identifier: MIT
#pragma once
// The one interface a host implements: where the emulated PC is shown and
// where its input comes from. The machine calls it; a host never calls into
// the devices, it hands what the user does to an InputSink.
//
//   frames:  machine (retrace) -> Host::present(Frame)
//   input:   Host::pump -> InputSink -> keyboard buffer, mouse driver

#include <cstdint>
#include <memory>
#include <string>

namespace pc {

struct Frame;
struct Options;
class SoundInput;
struct SoundSource;

// Where a host puts what the user does.
class InputSink {
  public:
    // A BIOS key word (platform/devices/bios_keys.h).
    virtual void key(uint16_t word) = 0;
    // Relative motion in mickeys.
    virtual void mouse_motion(int dx, int dy) = 0;
    // 0 left, 1 middle, 2 right.
    virtual void mouse_button(int button, bool down) = 0;
    // The Pause key: the machine stands still until the next key. It never
    // reaches the keyboard buffer, as on the PC.
    virtual void pause() {}
    // The record key: a recording into the --out directory begins now, or
    // the one the key began ends.
    virtual void record() {}

  protected:
    ~InputSink() = default;
};

class Host {
  public:
    virtual ~Host() = default;
    // Paced by the wall clock (window, terminal, browser); headless runs on
    // virtual time alone.
    virtual bool live() const = 0;
    // Mode 0x13 was set: show the picture from now on. False, with the
    // reason, when this host cannot.
    virtual bool enter_graphics(std::string& error) = 0;
    // Back to text mode: the picture goes away.
    virtual void leave_graphics() = 0;
    // The frame at a retrace; its serial tells whether it changed.
    virtual void present(const Frame& frame) = 0;
    // Takes the host's input into the sink; `text_mode` while the program is
    // on the text screen.
    virtual void pump(InputSink& sink, bool text_mode) = 0;
    // Pacing: the wall clock is behind virtual time by this much.
    virtual void sleep(double seconds) = 0;
    // A key wait with the machine unthrottled: wait at most this long, less
    // when input arrives.
    virtual void idle(double seconds) = 0;
    // No more input will come (standard input ended; a script is all done).
    virtual bool input_ended() const = 0;
    // The PC speaker sounded: a square wave of hz for ms of virtual time.
    virtual void tone(uint32_t hz, double ms) = 0;
    // What the sound card hears for the run's checked --audio-in
    // (hosts/sound/sound_source.h), opened at its first conversion.
    virtual std::unique_ptr<SoundInput> open_sound_input(const SoundSource& source) = 0;
    // The picture is on the terminal: messages written now would not be seen.
    virtual bool picture_on_terminal() const { return false; }
    // The picture is shown where the record key (InputSink::record) works.
    virtual bool record_key() const { return false; }
    // The program ends: give back what the host took.
    virtual void shutdown() = 0;
};

// Virtual time alone: nothing shown, nothing heard, no input but the
// script's; the sound card hears the generated sources and a file's
// samples, no device.
std::unique_ptr<Host> make_headless_host();

}  // namespace pc
