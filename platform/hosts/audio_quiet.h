#pragma once
// Sound libraries that write on standard error: ALSA's library reports
// every step of a failed device lookup (eight lines on a machine without a
// sound card), which would land on the program's terminal. Call before SDL
// opens audio; SDL's own error says what failed.

namespace pc {

void quiet_audio_libraries();

}  // namespace pc
