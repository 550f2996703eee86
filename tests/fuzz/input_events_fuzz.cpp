// SPDX-License-Identifier: MIT
// libFuzzer target: any text given as --input's events. The parser must
// refuse what it cannot read with a reason, keep what it takes inside the
// ranges the machine relies on, and read a list as the events of its items
// one by one.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/options.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool same(const pc::InputEvent& a, const pc::InputEvent& b) {
    return a.when.kind == b.when.kind && a.when.poll == b.when.poll && a.when.ms == b.when.ms &&
           a.action == b.action && a.key == b.key && a.text == b.text && a.dx == b.dx &&
           a.dy == b.dy && a.button == b.button && a.down == b.down;
}

void check_in_range(const pc::InputEvent& e) {
    if (e.when.kind == pc::When::Poll)
        check(e.when.poll >= 1);
    else
        check(std::isfinite(e.when.ms) && e.when.ms >= 0);
    switch (e.action) {
        case pc::InputEvent::Key:
            check(e.key != 0);
            break;
        case pc::InputEvent::Text:
            check(!e.text.empty());
            break;
        case pc::InputEvent::Mouse:
            check(std::abs(e.dx) <= 32767 && std::abs(e.dy) <= 32767);
            break;
        case pc::InputEvent::Button:
            check(e.button >= 0 && e.button <= 2);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<pc::InputEvent> all;
    std::string error;
    bool ok = pc::parse_events(text, all, error);
    check(ok == error.empty());
    if (!ok) return 0;
    for (const pc::InputEvent& e : all) check_in_range(e);

    // Item by item, the same events in the same order.
    std::vector<pc::InputEvent> one_by_one;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        std::string why;
        check(pc::parse_events(text.substr(start, end - start), one_by_one, why));
        start = end + 1;
    }
    check(one_by_one.size() == all.size());
    for (size_t i = 0; i < all.size(); ++i) check(same(all[i], one_by_one[i]));
    return 0;
}
