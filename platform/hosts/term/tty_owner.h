// SPDX-License-Identifier: MIT
#pragma once
// The program's terminal, owned in one place: its settings (keys one by one,
// no echo), the picture's modes (the alternate screen, the cursor, mouse
// reports), reading and decoding what is typed, writing, its size, and the
// way back on every exit, signals included.

#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/term/input_decoder.h"

namespace pc::tty {

// Job control: a stop (SIGTSTP) gives the terminal back as it was found
// and the picture is taken back and drawn anew when the process is
// continued in the foreground; in the background the process neither reads
// the terminal nor draws the picture, and never stops for it.
void install_job_control();

// Standard output is a terminal that takes escape sequences (not TERM=dumb).
bool can_draw();
// Why it cannot, in a few words; empty when it can.
std::string can_draw_reason();
bool input_is_terminal();

// Keys one by one without echo; Ctrl-C still raises SIGINT and Ctrl-Z is a
// key. Once on, it stays until restore().
void raw_on();

// The picture's modes: the alternate screen, the cursor hidden, mouse
// reports (buttons, any motion, SGR coordinates). Off clears the picture and
// leaves the alternate screen.
void picture_on();
void picture_off();
// Where the picture's bytes go: the terminal while the picture is shown on
// it, nowhere while the terminal is given back (a stop, the background), so
// that the rest of a frame cut by a stop is never shown as text.
int picture_fd();
// The host has the picture on (it may be given back for a stop).
bool picture_is_on();
// The picture is on the terminal now: taken back first after a stop when
// the process owns the terminal again.
bool picture_shown();
// The picture must be drawn anew in full (it was taken back); once.
bool take_redraw();

// What was typed, decoded: keys and mouse reports. An Esc with nothing after
// it for 30 ms is the Esc key. Standard input that is no terminal ends.
void read_input(std::vector<TermEvent>& out);
bool input_ended();
// Waits at most `seconds` for input to arrive.
void wait_input(double seconds);

// Writes all of it, waiting while the terminal is slow; nothing when the
// terminal is gone. Once the run is ending, or when a way back has given
// the terminal up (it took nothing for half a second), it waits no longer
// than that: a terminal that stopped reading never holds the run.
// Async-signal-safe.
void write(std::string_view bytes);
// Waits for a terminal that cannot take more now (the picture's last
// frame on the way back): false when it took nothing for half a second,
// and it is given up as above.
bool wait_writable();
// The run is ending (a signal came): from now on no write waits for ever.
// Async-signal-safe.
void ending();
// The errno of the first write that failed, 0 when none did.
int write_error();
// The terminal's size in cells; false (80 x 24 given) when unknown.
bool size(int& cols, int& rows);
// The size of a cell in pixels, where the terminal tells the kernel (SSH
// passes it on); false when it does not.
bool cell_pixels(int& width, int& height);
// Bytes read by someone else (the answers to a query) that were typed keys:
// decoded before what comes next.
void unread(std::string_view bytes);
// What removes the picture's images and modes (see picture_encoder.h),
// written before the alternate screen is left on every way back: the end,
// a stop, the emergency way out.
void set_picture_removal(std::string_view bytes);
// The terminal was resized since the last call (or the picture was taken
// back after a stop, and must be fitted anew).
bool take_resized();

// Everything back as it was: modes off, settings restored.
void restore();
// The same from a signal handler: only async-signal-safe calls.
void emergency_restore();

}  // namespace pc::tty
