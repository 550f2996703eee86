// SPDX-License-Identifier: MIT
#pragma once
// The mouse driver's services at interrupt 0x33, one thin wrapper per
// function. Buttons are ordered left, middle, right throughout (out-parameter
// order and the selectors 0, 1, 2), while the driver's button word has bit 0
// left, bit 1 right, bit 2 middle. The module keeps no state: the driver
// holds the cursor, the limits and the motion counters.

#include <cstdint>

// Reset (function 0): status = 0xFFFF (-1) when a driver answers, 0 when none
// does; buttons = the number of buttons.
void mouse_detect(int16_t* status, int16_t* buttons);
// Reset without looking at the answer.
void mouse_reset();
void mouse_show();
void mouse_hide();

// Position and buttons (function 3), in the driver's virtual coordinates.
int16_t mouse_x();
int16_t mouse_y();
void mouse_position(int16_t* x, int16_t* y);
// The 1-based text column and row under the cursor (8 units per cell).
void mouse_text_cell(int16_t* col, int16_t* row);
void mouse_buttons(int16_t* left, int16_t* middle, int16_t* right);

// Cursor position and limits; these take 8-bit values and so reach only the
// first 256 units.
void mouse_move_to(uint8_t x, uint8_t y);
void mouse_x_range(uint8_t min, uint8_t max);
void mouse_y_range(uint8_t min, uint8_t max);

// Signed mickeys moved since the previous read (or reset); the driver clears
// its counters when they are read.
void mouse_motion(int16_t* dx, int16_t* dy);

void mouse_lightpen_on();
void mouse_lightpen_off();
// Mickeys per 8 units of cursor movement.
void mouse_set_ratio(int16_t h, int16_t v);
// Mickeys per second above which the cursor moves at double speed.
void mouse_set_speed_threshold(int16_t t);
// 1 when the driver confirms it is disabled, else 0.
int16_t mouse_disable();

// Presses of one button (0 left, 1 middle, 2 right) since the previous query
// of that button: returns the count (0 when none, or for another selector)
// and stores the position of the last press in x and y when there was one.
int16_t mouse_press_info(int16_t button, int16_t* x, int16_t* y);
// Exchanges the driver's event mask and handler (function 0x14): the new
// mask and handler offset go in, the previous ones come back through the
// two out-parameters when they are not null. The emulated driver records a
// handler but never calls one; mask 0 with handler 0 removes any.
void mouse_swap_handler(uint16_t mask, uint16_t handler, uint16_t* old_mask, uint16_t* old_handler);

// 1 when either motion counter is not 0 (any net movement since the last read).
int16_t mouse_moved();
// 1 when any button is down at the moment of the call.
int16_t mouse_button_down();
