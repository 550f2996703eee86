// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes handed to the WAV reader of --audio-in=FILE.
// The reader and the conversion to the card's 8-bit mono must stay inside
// their buffers; what they accept holds samples, what they refuse says why.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The card's rate, and rates far above and below it.
    for (int rate : {11025, 96000, 4000}) {
        std::vector<uint8_t> out;
        std::string error;
        bool ok = pc::decode_wav_u8_mono(data, size, rate, out, error);
        if (ok == out.empty() || ok == !error.empty()) std::abort();
    }
    return 0;
}
