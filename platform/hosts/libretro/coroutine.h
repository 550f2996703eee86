// SPDX-License-Identifier: MIT
#pragma once
// The program's own loop as a co-routine of the frontend's: the program runs
// on a thread of its own, but only while the frontend's thread waits for it,
// so the two never run at once. The frontend resumes it once a frame; the
// program yields at its next retrace.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pc::retro {

class Coroutine {
  public:
    // Thrown at a yield when the frontend stops the program: unwinding it
    // ends the program's thread.
    struct Stopped {};

    ~Coroutine() { stop(); }

    // Starts `body` on its thread; it runs from the first resume on.
    void start(std::function<void()> body);
    // From the frontend: runs the program until it yields or ends. False
    // when it has ended (or never started).
    bool resume();
    // From the program: hands control back until the next resume; throws
    // Stopped when the frontend stops it instead.
    void yield();
    // From the frontend: unwinds the program where it waits and joins its
    // thread. Nothing happens when none runs.
    void stop();
    bool ended() const { return ended_; }

  private:
    void wait_for(bool program);

    std::mutex mutex_;
    std::condition_variable turn_changed_;
    bool program_turn_ = false;
    bool stopping_ = false;
    bool ended_ = true;
    std::thread thread_;
};

}  // namespace pc::retro
