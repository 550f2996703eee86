// SPDX-License-Identifier: MIT
#include "platform/machine/schedule.h"

#include <algorithm>
#include <limits>

namespace pc {

void Schedule::add(const InputEvent& event) {
    // The push may move the vector's storage, so an Entry pointer handed out earlier is no longer
    // valid after this. The new entry gets its place when the next query calls order().
    entries_.push_back({Entry::Input, event.when, event});
    ++inputs_left_;
    ordered_ = false;
}

void Schedule::add_snapshot(const When& when) {
    entries_.push_back({Entry::Snapshot, when, {}});
    ordered_ = false;
}

void Schedule::order() {
    if (ordered_) return;
    ordered_ = true;
    by_poll_.clear();
    by_time_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        (is_poll(entries_[i]) ? by_poll_ : by_time_).push_back(i);
    // Due order; at the same moment a snapshot comes first (it shows the
    // screen as the moment found it), then input in the order given.
    auto key = [&](size_t i) {
        const Entry& e = entries_[i];
        // A list holds polls only or times only, so both units can share a double as the key. A
        // snapshot at t50 gives (50, 0) and an input at t50 gives (50, 1).
        return std::make_pair(is_poll(e) ? double(e.when.poll) : e.when.ms,
                              e.kind == Entry::Snapshot ? 0 : 1);
    };
    auto before = [&](size_t a, size_t b) { return key(a) < key(b); };
    std::stable_sort(by_poll_.begin(), by_poll_.end(), before);
    std::stable_sort(by_time_.begin(), by_time_.end(), before);
    // The index lists are new, so both cursors start over; next() steps across the entries already
    // done.
    poll_next_ = time_next_ = 0;
}

// The cursor passes done entries only, so the same entry comes back until mark_done() is called on
// it.
Schedule::Entry* Schedule::next(std::vector<size_t>& order_list, size_t& cursor) {
    order();
    while (cursor < order_list.size() && entries_[order_list[cursor]].done) ++cursor;
    return cursor < order_list.size() ? &entries_[order_list[cursor]] : nullptr;
}

Schedule::Entry* Schedule::due_at_poll(uint64_t poll) {
    Entry* e = next(by_poll_, poll_next_);
    return e && e->when.poll <= poll ? e : nullptr;
}

Schedule::Entry* Schedule::due_at_time(double now_ns) {
    Entry* e = next(by_time_, time_next_);
    return e && e->when.ms * 1e6 <= now_ns ? e : nullptr;
}

double Schedule::next_time_ns() {
    Entry* e = next(by_time_, time_next_);
    return e ? e->when.ms * 1e6 : std::numeric_limits<double>::max();
}

Schedule::Entry* Schedule::next_poll_input() {
    order();
    // One unfinished timed input holds back the poll inputs, an unfinished snapshot does not.
    // Everything before a cursor is done, so both scans can start there.
    for (size_t i = time_next_; i < by_time_.size(); ++i) {
        const Entry& e = entries_[by_time_[i]];
        if (!e.done && e.kind == Entry::Input) return nullptr;
    }
    for (size_t i = poll_next_; i < by_poll_.size(); ++i) {
        Entry& e = entries_[by_poll_[i]];
        if (!e.done && e.kind == Entry::Input) return &e;
    }
    return nullptr;
}

void Schedule::mark_done(Entry& e) {
    // Marking an entry twice must not lower inputs_left_ twice, or input_done() would go wrong.
    if (e.done) return;
    e.done = true;
    if (e.kind == Entry::Input) --inputs_left_;
}

}  // namespace pc
