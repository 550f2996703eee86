#pragma once
#include <string>

namespace pc {
void speaker_shutdown();
// Headless runs log every tone: "TIME_MS HZ LENGTH_MS" a line, virtual time.
void write_tone_log(const std::string& dir);
}  // namespace pc
