// cinders: an oscilloscope on fire. Every frame draws 317 consecutive input
// samples across the screen; the fade pass makes the trace rise and burn out
// through a ramp from black, and a bouncing offset sweeps it up and down the
// faster the louder the sound. Usage: cinders [sensitivity] [/?]

#include "cinders/cinders.h"

#include <cstdint>

#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/keys.h"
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

static const char* const IDLE_MESSAGES[6] = {"Silence...",     "Quiet...",       "Peace...",
                                             "Tranquility...", "Contentment...", "Relax..."};

static const char CREDIT_LINE[] = "Cinders by mode13";

static void print_usage() {
    dos::printf("CINDERS\n");
    dos::printf("  Creates dancing flames in time to music\n");
    dos::printf("\n");
    dos::printf("  Usage:\n");
    dos::printf("    CINDERS[.EXE] [sensitivity] [/?]\n");
    dos::printf("\n");
    dos::printf("  sensitivity  Changes how responsive the flame y-speed is to\n");
    dos::printf("               sound (1-15, or 0 for no movement)\n");
    dos::printf("  /?           Shows this help screen.\n");
    dos::printf("\n");
    dos::printf("  That's all the help you're getting.\n");
    dos::printf("\n");
    dos::printf("  Written by the mode13 crew.\n");
}

bool cinders_read_command_line(int argc, char* argv[], CindersRun& run) {
    int16_t sensitivity = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool option = arg[0] == '/' || (arg[0] == '-' && arg[1] != '\0');
        if (option) {
            if (arg[1] == '?') return false;
        } else if (is_all_digits(arg) && sensitivity == 0) {
            sensitivity = int16_t(dos::atol(arg));
        }
    }
    if (sensitivity == 0) sensitivity = 10;
    if (sensitivity < 1) sensitivity = 1;
    if (sensitivity > 15) sensitivity = 15;
    run.sensitivity = sensitivity;
    return true;
}

void cinders_start(CindersRun& run) {
    dsp_speaker_off();
    dsp_reset();
    dsp_speaker_on();
    set_video_mode(0x13);
    walk_palette(0, 0, 0);
    dos::sprintf(run.text, "Sensitivity...%d", run.sensitivity);
    sff_set_color(TEXT_COLOR, &run.font);
    sff_set_scale(1, 1, &run.font);
    sff_set_position(10, 100, &run.font);
    sff_draw_text(run.text, &run.font);
}

static void show_sensitivity(CindersRun& run) {
    dos::sprintf(run.text, "Sensitivity...%d", run.sensitivity);
    sff_set_color(TEXT_COLOR, &run.font);
    sff_set_scale(1, 1, &run.font);
    sff_set_position(10, 100, &run.font);
    sff_draw_text(run.text, &run.font);
}

static void read_keys(CindersRun& run) {
    while (key_waiting()) {
        uint8_t key = read_key();
        if (key == KEY_ESC) {
            run.done = true;
        } else if (key == KEY_ENTER) {
            int16_t y = int16_t(R(183) + 2);
            int16_t x = R(63);
            sff_set_color(TEXT_COLOR, &run.font);
            sff_set_position(x, y, &run.font);
            sff_draw_text(CREDIT_LINE, &run.font);
        } else if (key == 0) {
            uint8_t scan = read_key();
            if (scan == SCAN_UP) {
                if (run.sensitivity < 15) ++run.sensitivity;
                show_sensitivity(run);
            } else if (scan == SCAN_DOWN) {
                if (run.sensitivity > 0) --run.sensitivity;
                show_sensitivity(run);
            }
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
        const char* message = IDLE_MESSAGES[R(6)];
        int16_t x = int16_t(R(140) + 10);
        int16_t y = int16_t(R(150) + 50);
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
    int16_t result = sff_load("REGULAR.SFF", &run.font);
    if (result != 0) {
        dos::printf("Error loading Sized Font File!  Error code: %d\nTerminating...\n\n", result);
        return 1;
    }
    if (!cinders_read_command_line(argc, argv, run)) {
        print_usage();
        return 1;
    }
    cinders_start(run);
    while (!run.done) cinders_frame(run);
    set_video_mode(3);
    return 0;
}
