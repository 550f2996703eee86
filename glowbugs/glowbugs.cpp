// SPDX-License-Identifier: MIT
// glowbugs: a small glowing swarm dances to the sound card's input. Changes
// in the sound push it sideways, the level pushes it up and down, and the
// fade pass lets its trails rise and burn out through a random colour ramp.
// A long silence brings a calm word. Usage: glowbugs [sensitivity] [/?]

#include "glowbugs/glowbugs.h"

#include <cstdint>

#include "glowbugs/glow_run.h"
#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/services.h"

constexpr int16_t SWARM_RADIUS = 5;
constexpr int16_t SWARM_POINTS = 18;
constexpr int16_t FIREFLY_COLOR = 64;
constexpr int16_t TEXT_COLOR = 70;
constexpr int16_t QUIET_LIMIT = 30000;
constexpr int16_t FADE_STEP = 2;

static const char CREDIT_LINE[] = "Glowbugs by mode13";

static const char* const SENSITIVITY_HELP[] = {
    "  sensitivity  Changes how responsive the fireflies are to sound (1-15)\n"};

static void print_usage() {
    print_glow_usage("GLOWBUGS", "fireflies", SENSITIVITY_HELP, 1);
}

bool glowbugs_read_command_line(int argc, char* argv[], GlowbugsRun& run) {
    int16_t sensitivity;
    if (!read_sensitivity(argc, argv, sensitivity)) return false;
    if (sensitivity <= 0) sensitivity = 2;
    if (sensitivity > 15) sensitivity = 15;
    run.sensitivity = sensitivity;
    return true;
}

// Sets the font's colour, scale 1 x 1 and position, then draws the text.
static void draw_text(GlowbugsRun& run, const char* text, int16_t x, int16_t y) {
    sff_set_color(TEXT_COLOR, &run.font);
    sff_set_scale(1, 1, &run.font);
    sff_set_position(x, y, &run.font);
    sff_draw_text(text, &run.font);
}

void glowbugs_start(GlowbugsRun& run) {
    for (int16_t i = 0; i < RING_SIZE; ++i) run.sample_ring[i] = SAMPLE_SILENCE;
    start_listening(0, 0, 41);
    dos::sprintf(run.text, "Sensitivity %d", run.sensitivity);
    draw_text(run, run.text, 10, 100);
}

// The new sensitivity at the top left in the console's own characters and at
// (10, 100) in the font.
static void show_sensitivity(GlowbugsRun& run) {
    dos::sprintf(run.text, "S %d", run.sensitivity);
    set_cursor(1, 1);
    dos::printf("%s", run.text);
    draw_text(run, run.text, 10, 100);
}

// Every waiting key: Esc ends the run, Enter draws the credit line, Up and
// Down step the sensitivity within 1..15 and show it.
static void read_keys(GlowbugsRun& run) {
    while (key_waiting()) {
        GlowKey key = read_glow_key(run.sensitivity, 1);
        if (key == GlowKey::esc) {
            run.done = true;
        } else if (key == GlowKey::enter) {
            int16_t x, y;
            credit_position(x, y);
            draw_text(run, CREDIT_LINE, x, y);
        } else if (key == GlowKey::sensitivity) {
            show_sensitivity(run);
        }
    }
}

void glowbugs_frame(GlowbugsRun& run) {
    run.ring_pos = int16_t(run.ring_pos + 1);
    if (run.ring_pos == RING_SIZE) run.ring_pos = 0;
    int16_t s = dsp_read_sample();
    run.sample_ring[run.ring_pos] = s;

    // Sideways by the change over five frames, up and down by the level.
    int16_t s5 = run.sample_ring[(run.ring_pos + RING_SIZE - 5) % RING_SIZE];
    run.swarm_x = int16_t(run.swarm_x + (s - s5) / run.sensitivity);
    run.swarm_y = int16_t(run.swarm_y + (s - SAMPLE_SILENCE) / 4);
    if (run.swarm_x < 0) run.swarm_x = 319;
    if (run.swarm_y < 0) run.swarm_y = 199;
    if (run.swarm_x > 319) run.swarm_x = 0;
    if (run.swarm_y > 199) run.swarm_y = 0;

    if (s == SAMPLE_SILENCE)
        run.quiet_frames = int16_t(run.quiet_frames + 1);
    else
        run.quiet_frames = 0;

    if (run.swarm_y <= 198) {
        for (int16_t i = 0; i < SWARM_POINTS; ++i) {
            int16_t dx = int16_t(R(SWARM_RADIUS * 2) - SWARM_RADIUS);
            int16_t dy = int16_t(R(SWARM_RADIUS * 2) - SWARM_RADIUS);
            put_pixel(int16_t((run.swarm_x + dx) % SCREEN_W),
                      int16_t((run.swarm_y + dy) % SCREEN_H), FIREFLY_COLOR);
        }
    }

    if (run.quiet_frames > QUIET_LIMIT) {
        run.quiet_frames = 0;
        int16_t x, y;
        const char* message = pick_idle_message(x, y);
        draw_text(run, message, x, y);
    }

    read_keys(run);
    fade_pass(run.fade, FADE_STEP);
}

int dos_main(int argc, char* argv[]) {
    static GlowbugsRun run;
    if (!load_glow_font(run.font)) return 1;
    if (!glowbugs_read_command_line(argc, argv, run)) {
        print_usage();
        return 1;
    }
    glowbugs_start(run);
    while (!run.done) glowbugs_frame(run);
    set_video_mode(3);
    return 0;
}
