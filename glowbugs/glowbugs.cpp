// glowbugs: a small glowing swarm dances to the sound card's input. Changes
// in the sound push it sideways, the level pushes it up and down, and the
// fade pass lets its trails rise and burn out through a random colour ramp.
// A long silence brings a calm word. Usage: glowbugs [sensitivity] [/?]

#include "glowbugs/glowbugs.h"

#include <cstdint>

#include "toolkit/console.h"
#include "toolkit/display.h"
#include "toolkit/dsp.h"
#include "toolkit/keys.h"
#include "toolkit/services.h"

constexpr int16_t SWARM_RADIUS = 5;
constexpr int16_t SWARM_POINTS = 18;
constexpr int16_t FIREFLY_COLOR = 64;
constexpr int16_t TEXT_COLOR = 70;
constexpr int16_t QUIET_LIMIT = 30000;
constexpr int16_t FADE_STEP = 2;

static const char* const IDLE_MESSAGES[6] = {"Silence...",     "Quiet...",       "Peace...",
                                             "Tranquility...", "Contentment...", "Relax..."};

static const char CREDIT_LINE[] = "Glowbugs by mode13";

static void print_usage() {
    dos::printf("GLOWBUGS\n");
    dos::printf("  Creates dancing fireflies in time to music\n");
    dos::printf("\n");
    dos::printf("  Usage:\n");
    dos::printf("    GLOWBUGS[.EXE] [sensitivity] [/?]\n");
    dos::printf("\n");
    dos::printf("  sensitivity  Changes how responsive the fireflies are to sound (1-15)\n");
    dos::printf("  /?           Shows this help screen.\n");
    dos::printf("\n");
    dos::printf("  That's all the help you're getting.\n");
    dos::printf("\n");
    dos::printf("  Written by the mode13 crew.\n");
}

bool glowbugs_read_command_line(int argc, char* argv[], GlowbugsRun& run) {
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
    dsp_speaker_off();
    dsp_reset();
    dsp_speaker_on();
    set_video_mode(0x13);
    walk_palette(0, 0, 41);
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

static void read_keys(GlowbugsRun& run) {
    while (key_waiting()) {
        uint8_t key = read_key();
        if (key == KEY_ESC) {
            run.done = true;
        } else if (key == KEY_ENTER) {
            int16_t y = int16_t(R(183) + 2);
            int16_t x = R(63);
            draw_text(run, CREDIT_LINE, x, y);
        } else if (key == 0) {
            uint8_t scan = read_key();
            if (scan == SCAN_UP) {
                if (run.sensitivity < 15) ++run.sensitivity;
                show_sensitivity(run);
            } else if (scan == SCAN_DOWN) {
                if (run.sensitivity > 1) --run.sensitivity;
                show_sensitivity(run);
            }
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
        const char* message = IDLE_MESSAGES[R(6)];
        int16_t x = int16_t(R(140) + 10);
        int16_t y = int16_t(R(150) + 50);
        draw_text(run, message, x, y);
    }

    read_keys(run);
    fade_pass(run.fade, FADE_STEP);
}

int dos_main(int argc, char* argv[]) {
    static GlowbugsRun run;
    int16_t result = sff_load("REGULAR.SFF", &run.font);
    if (result != 0) {
        dos::printf("Error loading Sized Font File!  Error code: %d\nTerminating...\n\n", result);
        return 1;
    }
    if (!glowbugs_read_command_line(argc, argv, run)) {
        print_usage();
        return 1;
    }
    glowbugs_start(run);
    while (!run.done) glowbugs_frame(run);
    set_video_mode(3);
    return 0;
}
