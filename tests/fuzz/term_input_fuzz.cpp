// SPDX-License-Identifier: MIT
// libFuzzer target: anything a terminal may send, cut into reads at the
// places the input's first bytes choose, through the key decoder as the
// terminal host runs it (the state carried from read to read, a read now and
// then with nothing after it for long enough to count as final). The decoder
// must stay inside its buffers, hold no more than its limit of a sequence,
// and make no more events than there were bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/term/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte: the reads' length (1..32); the second: which reads
    // are final (a bit each, in turn).
    const size_t chunk = size_t(data[0] % 32) + 1;
    const uint8_t finals = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    pc::TermInputState state;
    std::string pending;
    std::vector<pc::TermEvent> events;
    size_t reads = 0;
    for (size_t at = 0; at < bytes.size(); at += chunk, ++reads) {
        pending.append(bytes, at, chunk);
        pc::decode_term_input(pending, false, events, state);
        if (finals >> (reads % 8) & 1) pc::decode_term_input(pending, true, events, state);
        if (pending.size() > pc::kHeldInputLimit + chunk) std::abort();
    }
    pc::decode_term_input(pending, true, events, state);
    if (!pending.empty()) std::abort();
    if (events.size() > bytes.size()) std::abort();
    for (const pc::TermEvent& e : events) {
        if (e.kind == pc::TermEvent::Key && e.key == 0) std::abort();
        if (e.kind != pc::TermEvent::Key && (e.button < -1 || e.button > 2)) std::abort();
    }
    return 0;
}
