// SPDX-License-Identifier: MIT
// The run steps of glowbugs that cinders takes as they are.

#include "glowbugs/glow_run.h"

#include "glowbugs/palette_walk.h"
#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

// Serves a sound-driven program in two stages. In text mode it loads the font, reads the
// sensitivity and prints the usage text; start_listening then switches to graphics, after which
// keys are decoded and text positions drawn at random. Nothing is remembered here between calls:
// results go back through references, and drawing the text is left to the caller.
static const char* const IDLE_MESSAGES[6] = {"Silence...",     "Quiet...",       "Peace...",
                                             "Tranquility...", "Contentment...", "Relax..."};

bool load_glow_font(SizedFont& font) {
    int16_t result = sff_load("REGULAR.SFF", &font);
    if (result == 0) return true;
    dos::printf("Error loading Sized Font File!  Error code: %d\nTerminating...\n\n", result);
    return false;
}

bool read_sensitivity(int argc, char* argv[], int16_t& sensitivity) {
    sensitivity = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool option = arg[0] == '/' || (arg[0] == '-' && arg[1] != '\0');
        if (option) {
            if (arg[1] == '?') return false;
        } else if (is_all_digits(arg) && sensitivity == 0) {
            // Sensitivity doubles as the "none found yet" mark, so the arguments 0 7 9 give 7.
            sensitivity = int16_t(dos::atol(arg));
        }
    }
    return true;
}

void print_glow_usage(const char* name, const char* dancers, const char* const help[],
                      int16_t help_lines) {
    dos::printf("%s\n", name);
    dos::printf("  Creates dancing %s in time to music\n", dancers);
    dos::printf("\n");
    dos::printf("  Usage:\n");
    dos::printf("    %s[.EXE] [sensitivity] [/?]\n", name);
    dos::printf("\n");
    // Printed through "%s" so that a percent sign in a help line stays literal.
    for (int16_t i = 0; i < help_lines; ++i) dos::printf("%s", help[i]);
    dos::printf("  /?           Shows this help screen.\n");
    dos::printf("\n");
    dos::printf("  That's all the help you're getting.\n");
    dos::printf("\n");
    dos::printf("  Written by the mode13 crew.\n");
}

void start_listening(int16_t red, int16_t green, int16_t blue) {
    dsp_speaker_off();
    dsp_reset();
    dsp_speaker_on();
    set_video_mode(0x13);
    // Must follow the mode switch, which would replace the ramp with the default palette. It also
    // seeds the generator behind the later random positions.
    walk_palette(red, green, blue);
}

GlowKey read_glow_key(int16_t& sensitivity, int16_t lowest) {
    uint8_t key = read_key();
    if (key == KEY_ESC) return GlowKey::esc;
    if (key == KEY_ENTER) return GlowKey::enter;
    if (key != 0) return GlowKey::other;
    // Taken even when it turns out to be no arrow; otherwise the next call would read it as a key
    // of its own.
    uint8_t scan = read_key();
    if (scan == SCAN_UP) {
        if (sensitivity < 15) ++sensitivity;
        return GlowKey::sensitivity;
    }
    if (scan == SCAN_DOWN) {
        // glowbugs passes 1 as the lowest value, which keeps the divisor in glowbugs_frame above
        // 0.
        if (sensitivity > lowest) --sensitivity;
        return GlowKey::sensitivity;
    }
    return GlowKey::other;
}

const char* pick_idle_message(int16_t& x, int16_t& y) {
    const char* message = IDLE_MESSAGES[R(6)];
    x = int16_t(R(140) + 10);
    y = int16_t(R(150) + 50);
    return message;
}

void credit_position(int16_t& x, int16_t& y) {
    y = int16_t(R(183) + 2);
    x = R(63);
}
