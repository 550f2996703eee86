// SPDX-License-Identifier: MIT
#pragma once
// What is due at a moment of a run: scripted input and snapshots, each at
// a keyboard poll (pN) or a virtual time (tMS), and the run's time limit.
// One queue in due order, with a cursor for each kind of moment, so that a
// synchronisation point looks at the next entry only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine/options.h"

namespace pc {

class Schedule {
  public:
    struct Entry {
        enum Kind { Snapshot, Input } kind;
        When when;
        InputEvent input;  // for Input
        bool done = false;
    };

    void add(const InputEvent& event);
    void add_snapshot(const When& when);
    // Stop the run at this virtual time (ms); negative for no limit.
    void set_time_limit(double ms) { limit_ms_ = ms; }
    double time_limit() const { return limit_ms_; }

    // The next entry not yet done that falls due at or before poll `poll`,
    // in due order (snapshots before input at the same moment); nullptr
    // when there is none.
    Entry* due_at_poll(uint64_t poll);
    // The same for virtual time `now_ns`.
    Entry* due_at_time(double now_ns);
    // The virtual time of the next timed entry not yet done, or a huge value.
    double next_time_ns();
    // The earliest input entry waiting for a poll, when no timed input is
    // still to come (a program blocked in a key wait gets it now).
    Entry* next_poll_input();
    // Every input entry is done.
    bool input_done() const { return inputs_left_ == 0; }

    void mark_done(Entry& e);

  private:
    void order();
    static bool is_poll(const Entry& e) { return e.when.kind == When::Poll; }
    Entry* next(std::vector<size_t>& order, size_t& cursor);

    std::vector<Entry> entries_;
    std::vector<size_t> by_poll_, by_time_;  // indices in due order
    size_t poll_next_ = 0, time_next_ = 0;
    bool ordered_ = true;
    size_t inputs_left_ = 0;
    double limit_ms_ = -1;
};

}  // namespace pc
