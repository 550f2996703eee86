// SPDX-License-Identifier: MIT
#pragma once
// The steps glowbugs and cinders take alike: the font, the command line and
// the usage text of the text-mode prelude, the keys, the sound card and
// screen at the start of the graphics run, and where the calm words and the
// credit line go.

#include <cstdint>

#include "toolkit/sized_font.h"

// Loads "REGULAR.SFF" into the font. On failure prints "Error loading Sized
// Font File!  Error code: %d\nTerminating...\n\n" with the loader's result and
// returns false.
bool load_glow_font(SizedFont& font);

// Reads the arguments from first to last. One that begins with "/", or with
// "-" and is longer than that, is an option: a "?" as its second character
// asks for the usage text (returns false), any other option is ignored. The
// first argument made only of digits with a value other than 0 (taken as a
// signed 16-bit number) goes into `sensitivity`, which is 0 when there is
// none; the program brings it into its own range.
bool read_sensitivity(int argc, char* argv[], int16_t& sensitivity);

// The usage text of the program NAME (in capitals), whose sound makes
// `dancers` dance: its title, the command line, the lines of `help` that say
// what the sensitivity does (each ending in a line feed), the "/?" line, the
// parting words and the credit. One printf a line.
void print_glow_usage(const char* name, const char* dancers, const char* const help[],
                      int16_t help_lines);

// The sound card (speaker off, reset, speaker on), mode 0x13 and the palette
// walked from (red, green, blue).
void start_listening(int16_t red, int16_t green, int16_t blue);

// What a key read during the run asks for.
enum class GlowKey { other, esc, enter, sensitivity };

// Reads one waiting key. Up and Down step `sensitivity` by one within
// lowest..15 and ask for the value to be shown (also when it stays at its
// limit). Only after a 0 is the second code read, and only then are 72 (Up)
// and 80 (Down) arrows; typed "H" and "P" are other keys.
GlowKey read_glow_key(int16_t& sensitivity, int16_t lowest);

// One of the six calm words, k = R(6), and then its pen position, x =
// R(140) + 10 and y = R(150) + 50.
const char* pick_idle_message(int16_t& x, int16_t& y);

// The pen position of the credit line Enter draws: y = R(183) + 2 first, then
// x = R(63).
void credit_position(int16_t& x, int16_t& y);
