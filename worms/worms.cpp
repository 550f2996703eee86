// SPDX-License-Identifier: MIT
// worms: a screen saver. Four coloured worms crawl over the black screen,
// bounce off its edges and curve, their bodies running through consecutive
// palette colours that drift with time, until Esc, a mouse movement or a
// mouse button. The text screen is saved before and restored afterwards,
// and a title box is printed below the line the program was started on.
//
// Keys: Space new scene, L hold/release the scene timer, C clear the screen,
// + - frame delay, [ ] trail colour, Up Down turn interval.

#include "worms/worms.h"

#include <cstdint>

#include "toolkit/display.h"
#include "toolkit/keys.h"
#include "toolkit/mouse.h"
#include "toolkit/services.h"

// Animates one Worms struct on a 320 by 200 screen. run_worms places the worms once, start_scene
// gives them new motion, and each frame calls update_worm for one worm after another before it
// polls mouse and keys. The colour and turn counters are shared, so they advance once per worm,
// not once per frame. run_worms returns with graphics mode still set, so dos_main must switch to
// text mode before it restores the saved cells, and the title box is then placed from the restored
// cursor.
static int16_t clamp(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// All segments of a worm start on one point, so the body unfolds behind the head over the first
// worm_length - 1 moves.
void place_worms(Worms& w) {
    for (int16_t i = 0; i < w.worm_count; ++i) {
        int16_t x0 = R(319);
        int16_t y0 = R(199);
        for (int16_t j = 0; j < w.worm_length; ++j) {
            w.worm_x[i][j] = float(x0);
            w.worm_y[i][j] = float(y0);
        }
    }
}

// Positions are left alone, so the worms go on from where the last scene ended. Frame delay, trail
// colour and timer mode also carry over.
void start_scene(Worms& w) {
    tone_on(1000);
    wait_ms(3);
    tone_off();
    fill_box(0, 0, 319, 199, 0);
    w.frame_counter = 0;
    w.turn_interval = R(20);
    w.worm_count = clamp(w.worm_count, 1, MAX_WORMS);
    w.worm_length = clamp(w.worm_length, 1, MAX_SEGMENTS);
    w.max_speed = clamp(w.max_speed, 0, 150);
    w.turn_interval = clamp(w.turn_interval, 0, 20);
    for (int16_t i = 0; i < w.worm_count; ++i) {
        w.worm_ax[i] = float(R(1000)) / 1000.0f;
        w.worm_ay[i] = float(R(1000)) / 1000.0f;
        w.worm_vx[i] = float(R(2 * w.max_speed + 1) - w.max_speed);
        w.worm_vy[i] = float(R(2 * w.max_speed + 1) - w.max_speed);
    }
}

// The speed is not clamped: passing the limit only reverses the increment, and the next turn
// brings the speed back. With max_speed 1, vx 0.9 and ax 0.3, vx becomes 1.2 and ax -0.3, then vx
// returns to 0.9.
void turn_worm(Worms& w, int16_t i) {
    float& vx = w.worm_vx[i];
    float& vy = w.worm_vy[i];
    float& ax = w.worm_ax[i];
    float& ay = w.worm_ay[i];
    do {
        vx += ax;
        vy += ay;
        if (vx < -w.max_speed || vx > w.max_speed) ax *= -1.0f;
        if (vy < -w.max_speed || vy > w.max_speed) ay *= -1.0f;
        // A worm at rest with no increments would go round for ever; it
        // stays still until the next scene gives it new ones. Whenever an
        // increment is not 0, the next pass moves the worm.
    } while (vx == 0.0f && vy == 0.0f && !(ax == 0.0f && ay == 0.0f));
}

void update_worm(Worms& w, int16_t i) {
    const int16_t L = w.worm_length;
    float* x = w.worm_x[i];
    float* y = w.worm_y[i];

    // The offset moves one step every 101 calls, about every 25 frames with four worms. It swings
    // between -1 and 241: at 241 the step turns to -1, at -1 back to 1. The masks below turn -1
    // into colour 255.
    if (++w.color_counter > 100) {
        w.color_counter = 0;
        w.color_offset = int16_t(w.color_offset + w.color_step);
        if (w.color_offset > 240) w.color_step = int16_t(-w.color_step);
        if (w.color_offset < 0) w.color_step = int16_t(-w.color_step);
    }

    // The tail cell must be painted before the shift overwrites x[0] and y[0]. Colour 0 matches
    // the cleared background and erases it; another colour leaves a trail.
    put_pixel(int16_t(x[0]), int16_t(y[0]), w.trail_color);
    // Ascending order matters, as each segment takes its neighbour's old position before that
    // neighbour changes. Segment L - 2 gets the old head position; the head's new one is first
    // drawn on the next call.
    for (int16_t j = 0; j <= L - 2; ++j) {
        x[j] = x[j + 1];
        y[j] = y[j + 1];
        put_pixel(int16_t(x[j]), int16_t(y[j]), (j + w.color_offset) & 0xFF);
    }

    float& hx = x[L - 1];
    float& hy = y[L - 1];
    hx += w.worm_vx[i];
    hy += w.worm_vy[i];
    // Velocity and increment flip together, so the curve is mirrored at the wall. Pinning the head
    // to the edge keeps its pixel coordinates within 0..319 and 0..199.
    if (hx <= 0) {
        hx = 0;
        w.worm_vx[i] *= -1.0f;
        w.worm_ax[i] *= -1.0f;
    }
    if (hy <= 0) {
        hy = 0;
        w.worm_vy[i] *= -1.0f;
        w.worm_ay[i] *= -1.0f;
    }
    if (hx >= 319.0f) {
        hx = 319.0f;
        w.worm_vx[i] *= -1.0f;
        w.worm_ax[i] *= -1.0f;
    }
    if (hy >= 199.0f) {
        hy = 199.0f;
        w.worm_vy[i] *= -1.0f;
        w.worm_ay[i] *= -1.0f;
    }

    // With worm_length 1 the loop above does nothing, and this draws the head itself. For longer
    // worms it puts the tail colour back on top where later segments share its cell.
    put_pixel(int16_t(x[0]), int16_t(y[0]), w.color_offset & 0xFF);

    // The worm being updated when the counter runs over is the one that turns. With four worms,
    // interval 4 and a counter starting at 0 with worm 0, calls 5, 10, 15 and 20 turn worms 0, 1,
    // 2 and 3. Interval 0 turns every worm on every frame.
    if (++w.turn_counter > w.turn_interval) {
        w.turn_counter = 0;
        turn_worm(w, i);
    }
}

void run_worms() {
    static Worms w;  // 8 KB of tables: kept off the stack
    // The static object outlives the call, so this resets settings and counters to their defaults
    // on each run.
    w = Worms{};
    place_worms(w);
    mouse_reset();
    set_video_mode(0x13);
    dos::srand(uint32_t(dos::time(nullptr)));

    for (;;) {
        start_scene(w);
        bool new_scene = false;
        while (!new_scene && w.frame_counter < SCENE_FRAMES) {
            // While held, the counter stays at 0, so releasing the hold gives the scene its full
            // SCENE_FRAMES again.
            if (w.timer_mode == 1)
                ++w.frame_counter;
            else
                w.frame_counter = 0;
            for (int16_t i = 0; i < w.worm_count; ++i) update_worm(w, i);
            wait_ms(w.frame_delay);
            if (mouse_moved()) return;
            if (mouse_button_down()) return;

            while (key_waiting()) {
                uint8_t key = read_key();
                if (key == KEY_ESC) return;
                if (key == KEY_SPACE) {
                    // The break leaves only the key loop; the flag ends the frame loop. Keys still
                    // waiting are read in the new scene.
                    new_scene = true;
                    break;
                }
                switch (key) {
                    case 'L':
                    case 'l':
                        w.timer_mode = int16_t(-w.timer_mode);
                        break;
                    case 'C':
                    case 'c':
                        fill_box(0, 0, 319, 199, 0);
                        break;
                    case '+':
                        if (w.frame_delay < 100) ++w.frame_delay;
                        break;
                    case '-':
                        if (w.frame_delay > 0) --w.frame_delay;
                        break;
                    case '[':
                        if (w.trail_color < 255) ++w.trail_color;
                        break;
                    case ']':
                        if (w.trail_color > 0) --w.trail_color;
                        break;
                    case 0: {
                        // An extended key arrives as 0 and then a scan code. The second half must
                        // be read here, or the next pass would take it for an ordinary key.
                        uint8_t scan = read_key();
                        if (scan == SCAN_UP && w.turn_interval < 20) ++w.turn_interval;
                        if (scan == SCAN_DOWN && w.turn_interval > 0) --w.turn_interval;
                        break;
                    }
                    default:
                        break;
                }
            }
        }
    }
}

// ------------------------------------------------------------ text screen

static uint8_t saved_screen[4000];
static int16_t saved_cursor_col = 1, saved_cursor_row = 1;

// 80 by 25 cells of two bytes, character and attribute, fill the 4000 bytes of saved_screen
// exactly.
static const TextRect WHOLE_SCREEN = {1, 1, 80, 25};

void save_text_screen() {
    console_where(&saved_cursor_col, &saved_cursor_row);
    read_text_cells(WHOLE_SCREEN, saved_screen);
}

void restore_text_screen() {
    write_text_cells(WHOLE_SCREEN, saved_screen);
    console_goto(saved_cursor_col, saved_cursor_row);
}

// ------------------------------------------------------------ title box

// Code page 437 frame and shade characters.
constexpr char BOX_TL = char(0xDA), BOX_H = char(0xC4), BOX_TR = char(0xBF);
constexpr char BOX_V = char(0xB3), BOX_BL = char(0xC0), BOX_BR = char(0xD9);
constexpr char SHADE_DARK = char(0xB2), SHADE_MEDIUM = char(0xB1), SHADE_LIGHT = char(0xB0);

constexpr int16_t BOX_INNER = 49;
// Equal to BOX_INNER, so a padded credit fills columns 2..50 between the borders at columns 1 and
// 51.
constexpr int16_t CREDIT_WIDTH = 49;

static const char* const CREDITS[4] = {
    "   Worms - a screen saver of the mode13 suite",
    "   Move the mouse, press a button or Esc to stop",
    "   Space: new scene    C: clear    L: hold scene",
    "   + -: delay    [ ]: trail    Up Down: turning",
};

static void write_at(int16_t col, int16_t row, uint8_t attr, const char* text) {
    console_goto(col, row);
    console_set_attr(attr);
    console_write(text);
}

static void char_at(int16_t col, int16_t row, uint8_t attr, char c) {
    console_goto(col, row);
    console_set_attr(attr);
    console_write_char(c);
}

// Expects the cursor in column 1; the closing line break puts it there for the next row.
static void frame_line(char left, char fill, char right) {
    console_write_char(left);
    for (int16_t i = 0; i < BOX_INNER; ++i) console_write_char(fill);
    console_write_char(right);
    console_write("\r\n");
}

// The dark-medium-light shades at both ends of a row of the title band.
static void band_shades(int16_t row) {
    char_at(3, row, 0x01, SHADE_DARK);
    char_at(4, row, 0x01, SHADE_MEDIUM);
    char_at(5, row, 0x01, SHADE_LIGHT);
    char_at(47, row, 0x01, SHADE_LIGHT);
    char_at(48, row, 0x01, SHADE_MEDIUM);
    char_at(49, row, 0x01, SHADE_DARK);
}

void show_title_box() {
    int16_t col, r;
    console_where(&col, &r);

    // Room for the box: on a row below 13 the screen scrolls up.
    console_set_attr(0x07);
    console_goto(1, r);
    for (int16_t i = 0; i < 12; ++i) console_write("\r\n");
    // Twelve line breaks from row 20 reach row 25 after five and scroll seven times, so the old
    // row 20 is now row 13. The box takes rows T to T + 10, which then fit without more scrolling.
    const int16_t T = r <= 13 ? r : int16_t(13);

    console_goto(1, T);
    console_set_attr(0x10);
    frame_line(BOX_TL, BOX_H, BOX_TR);
    for (int16_t i = 0; i < 9; ++i) frame_line(BOX_V, ' ', BOX_V);
    frame_line(BOX_BL, BOX_H, BOX_BR);

    const char* band_blank = "                                               ";
    write_at(3, int16_t(T + 1), 0x0B, band_blank);
    band_shades(int16_t(T + 1));

    // The text covers columns 3..49, so it has to come before the brackets and shades written over
    // it.
    write_at(3, int16_t(T + 2), 0x0B, "                      Worms                    ");
    char_at(21, int16_t(T + 2), 0x08, '(');
    char_at(33, int16_t(T + 2), 0x08, ')');
    char_at(22, int16_t(T + 2), 0x07, '(');
    char_at(32, int16_t(T + 2), 0x07, ')');
    char_at(23, int16_t(T + 2), 0x0F, '(');
    char_at(31, int16_t(T + 2), 0x0F, ')');
    band_shades(int16_t(T + 2));

    write_at(3, int16_t(T + 3), 0x0B, band_blank);
    band_shades(int16_t(T + 3));

    write_at(3, int16_t(T + 4), 0x1B, "          In STEREO (Where Available)          ");

    for (int16_t k = 0; k < 4; ++k) {
        const char* text = CREDITS[k];
        write_at(2, int16_t(T + 6 + k), k == 0 ? 0x1F : 0x17, text);
        // write_at leaves the cursor after the text, so padding continues from there. The first
        // credit has 45 characters and gets 4 spaces.
        int16_t n = 0;
        while (text[n]) ++n;
        for (; n < CREDIT_WIDTH; ++n) console_write_char(' ');
    }

    console_goto(1, int16_t(T + 11));
    console_set_attr(0x07);
}

// The save must come before the switch to graphics, which destroys the text screen.
int dos_main(int, char*[]) {
    save_text_screen();
    run_worms();
    set_video_mode(3);
    restore_text_screen();
    show_title_box();
    return 0;
}
