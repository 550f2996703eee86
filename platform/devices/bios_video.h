// SPDX-License-Identifier: MIT
#pragma once
// The BIOS video service behind interrupt 0x10, on display page 0.

#include "platform/pc.h"

namespace pc {

void bios_video_service(Regs& regs);

}  // namespace pc
