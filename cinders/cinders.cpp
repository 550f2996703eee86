// SPDX-License-Identifier: MIT
// cinders: an oscilloscope on fire. Every frame draws 317 consecutive input
// samples across the screen; the fade pass makes the trace rise and burn out
// through a ramp from black, and a bouncing offset sweeps it up and down the
// faster the louder the sound. Usage: cinders [sensitivity] [/?]

#include "cinders/cinders.h"

#include <cstdint>

#include "glowbugs/glow_run.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/services.h"

constexpr int16_t TRACE_LEFT = 1;
constexpr int16_t TRACE_RIGHT = 317;
constexpr int16_t FIREFLY_COLOR = 64;
constexpr int16_t TEXT_COLOR = 70;
constexpr int16_t EDGE_COLOR = 10;
constexpr int16_t QUIET_LIMIT = 30000;
constexpr int16_t FADE_STEP = 5;
constexpr int16_t OFFSET_TOP = -100;
constexpr int16_t OFFSET_BOTTOM = 40;

static const char CREDIT_LINE[] = "Cinders by mode13";

static const char* const SENSITIVITY_HELP[] = {
    "  sensitivity  Changes how responsive the flame y-speed is to\n",
    "               sound (1-15, or 0 for no movement)\n"};

static void print_usage() {
    print_glow_usage("CINDERS", "flames", SENSITIVITY_HELP, 2);
}

bool cinders_read_command_line(int argc, char* argv[], CindersRun& run) {
    int16_t sensitivity;
    if (!read_sensitivity(argc, argv, sensitivity)) return false;
    if (sensitivity == 0) sensitivity = 10;
    if (sensitivity < 1) sensitivity = 1;
    if (sensitivity > 15) sensitivity = 15;
    run.sensitivity = sensitivity;
    return true;
}

// "Sensitivity...%d" with the value in the font at (10, 100), scale 1 x 1.
static void show_sensitivity(CindersRun& run) {
    dos::sprintf(run.text, "Sensitivity...%d", run.sensitivity);
    sff_set_color(TEXT_COLOR, &run.font);
    sff_set_scale(1, 1, &run.font);
    sff_set_position(10, 100, &run.font);
    sff_draw_text(run.text, &run.font);
}

void cinders_start(CindersRun& run) {
    start_listening(0, 0, 0);
    show_sensitivity(run);
}

// Every waiting key: Esc ends the run, Enter draws the credit line in the
// text colour (the scale stays as it is), Up and Down step the sensitivity
// within 0..15 and show it.
static void read_keys(CindersRun& run) {
    while (key_waiting()) {
        GlowKey key = read_glow_key(run.sensitivity, 0);
        if (key == GlowKey::esc) {
            run.done = true;
        } else if (key == GlowKey::enter) {
            int16_t x, y;
            credit_position(x, y);
            sff_set_color(TEXT_COLOR, &run.font);
            sff_set_position(x, y, &run.font);
            sff_draw_text(CREDIT_LINE, &run.font);
        } else if (key == GlowKey::sensitivity) {
            show_sensitivity(run);
        }
    }
}

void cinders_frame(CindersRun& run) {
    run.flame_offset = int16_t(run.flame_offset + run.flame_step);
    if (run.flame_offset > OFFSET_BOTTOM) {
        run.flame_offset = OFFSET_BOTTOM;
        run.flame_dir = int16_t(-run.flame_dir);
    }
    if (run.flame_offset < OFFSET_TOP) {
        run.flame_offset = OFFSET_TOP;
        run.flame_dir = int16_t(-run.flame_dir);
    }

    // The trace: one sample per column, its level shifted by the offset.
    int32_t loudness = 0;
    for (int16_t x = TRACE_LEFT; x <= TRACE_RIGHT; ++x) {
        int16_t s = dsp_read_sample();
        if (s == SAMPLE_SILENCE)
            run.quiet_frames = int16_t(run.quiet_frames + 1);
        else
            run.quiet_frames = 0;
        int16_t y = int16_t(s + run.flame_offset);
        if (y >= 0 && y <= 198) put_pixel(x, y, FIREFLY_COLOR);
        int16_t swing = int16_t(s - SAMPLE_SILENCE);
        if (swing < 0) swing = int16_t(-swing);
        loudness += swing / 10;
    }

    // At least one row per frame, more the louder and the more sensitive.
    run.flame_step = int16_t(run.flame_dir * (loudness / (20 - run.sensitivity) + 1));

    if (run.quiet_frames > QUIET_LIMIT) {
        run.quiet_frames = 0;
        int16_t x, y;
        const char* message = pick_idle_message(x, y);
        // An edge in ramp colour 10 at the lower left of the text.
        sff_set_color(EDGE_COLOR, &run.font);
        sff_set_position(x, y, &run.font);
        sff_draw_text(message, &run.font);
        sff_set_color(TEXT_COLOR, &run.font);
        sff_set_position(int16_t(x + 1), int16_t(y - 1), &run.font);
        sff_draw_text(message, &run.font);
    }

    read_keys(run);
    fade_pass(run.fade, FADE_STEP);
}

int dos_main(int argc, char* argv[]) {
    static CindersRun run;
    if (!load_glow_font(run.font)) return 1;
    if (!cinders_read_command_line(argc, argv, run)) {
        print_usage();
        return 1;
    }
    cinders_start(run);
    while (!run.done) cinders_frame(run);
    set_video_mode(3);
    return 0;
}
