// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/coroutine.h"

namespace pc::retro {

// The predicate is tested before sleeping and after each wakeup, so a notify sent before the wait
// began isn't missed and a spurious wakeup sleeps on.
void Coroutine::wait_for(bool program) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_changed_.wait(lock, [&] { return program_turn_ == program; });
}

void Coroutine::start(std::function<void()> body) {
    // Joins an earlier body first: assigning to a std::thread that is still joinable ends the
    // process.
    stop();
    ended_ = false;
    stopping_ = false;
    program_turn_ = false;
    thread_ = std::thread([this, body = std::move(body)] {
        wait_for(true);
        // Stopped before its first resume, the thread ends without calling the body.
        if (!stopping_) {
            try {
                body();
            } catch (const Stopped&) {
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the same lock as the turn, so resume(), once woken, already sees that the
        // program ended.
        ended_ = true;
        program_turn_ = false;
        turn_changed_.notify_all();
    });
}

bool Coroutine::resume() {
    if (ended_) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        program_turn_ = true;
        turn_changed_.notify_all();
    }
    wait_for(false);
    return !ended_;
}

void Coroutine::yield() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        program_turn_ = false;
        turn_changed_.notify_all();
    }
    wait_for(true);
    if (stopping_) throw Stopped{};
}

void Coroutine::stop() {
    if (!thread_.joinable()) return;
    if (!ended_) {
        // Written before the locked handover, so the program's thread sees it once it has the
        // turn.
        stopping_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        program_turn_ = true;
        turn_changed_.notify_all();
    }
    thread_.join();
    ended_ = true;
}

}  // namespace pc::retro
