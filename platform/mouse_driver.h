#pragma once
// The mouse driver behind interrupt 0x33, fed by the host's mouse.
#include "platform/pc.h"

namespace pc {
void mouse_driver_int(Regs& regs);
// Relative motion in mickeys and button changes from the host or a script.
void mouse_host_motion(int dx, int dy);
void mouse_host_button(int button, bool down);  // 0 left, 1 middle, 2 right
}  // namespace pc
