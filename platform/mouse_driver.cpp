// No mouse driver is installed yet: reset answers "no driver" and every other
// function leaves the registers as they were.
#include "platform/mouse_driver.h"

namespace pc {
void mouse_driver_int(Regs& regs) {
    if (regs.ax == 0x0000) regs.bx = 0;
}
void mouse_host_motion(int, int) {}
void mouse_host_button(int, bool) {}
}  // namespace pc
