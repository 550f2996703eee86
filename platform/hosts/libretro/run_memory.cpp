// SPDX-License-Identifier: MIT
#include "platform/hosts/libretro/run_memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace pc::retro {

namespace {

// How a block was taken, and so how it is given back.
enum class Taken { Malloc, New, NewArray };

// The blocks the runs hold. Frees may still come while the shared
// object's statics are destroyed (the machine's own): once the table is
// gone they only give the block back.
bool held_alive = false;

struct Held {
    Held() { held_alive = true; }
    ~Held() { held_alive = false; }
    std::mutex mutex;
    std::unordered_map<void*, Taken> blocks;
};

Held& held_blocks() {
    static Held h;
    return h;
}

// The RunMemory of this thread, when it has one.
thread_local bool tracking = false;

void give_back(void* p, Taken how) {
    switch (how) {
        case Taken::Malloc:
            std::free(p);
            break;
        case Taken::New:
            ::operator delete(p);
            break;
        case Taken::NewArray:
            ::operator delete[](p);
            break;
    }
}

void hold(void* p, Taken how) {
    Held& h = held_blocks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.blocks[p] = how;
}

void* keep(void* p, Taken how) {
    if (p && tracking) hold(p, how);
    return p;
}

// The block is given back by its owner: the run no longer holds it. True
// when the run held it.
bool let_go(void* p) {
    if (!p || !held_alive) return false;
    Held& h = held_blocks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.blocks.erase(p) != 0;
}

}  // namespace

RunMemory::RunMemory() {
    tracking = true;
}

RunMemory::~RunMemory() {
    tracking = false;
    Held& h = held_blocks();
    std::unordered_map<void*, Taken> left;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        left.swap(h.blocks);
    }
    for (const auto& [p, how] : left) give_back(p, how);
}

size_t RunMemory::held() {
    Held& h = held_blocks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.blocks.size();
}

}  // namespace pc::retro

using pc::retro::hold;
using pc::retro::keep;
using pc::retro::let_go;
using pc::retro::Taken;

extern "C" {

void* mode13_run_malloc(size_t size) {
    return keep(std::malloc(size), Taken::Malloc);
}

void* mode13_run_calloc(size_t count, size_t size) {
    return keep(std::calloc(count, size), Taken::Malloc);
}

void* mode13_run_realloc(void* p, size_t size) {
    // Let go before: once the block has moved its address may be another's.
    bool held = let_go(p);
    void* moved = std::realloc(p, size);
    if (!moved && size != 0) {
        // It failed and left the block where it was.
        if (held) hold(p, Taken::Malloc);
        return nullptr;
    }
    if (held && moved) hold(moved, Taken::Malloc);
    return held ? moved : keep(moved, Taken::Malloc);
}

void mode13_run_free(void* p) {
    let_go(p);
    std::free(p);
}

void* mode13_run_new_nothrow(size_t size, const std::nothrow_t& nt) noexcept {
    return keep(::operator new(size, nt), Taken::New);
}

void* mode13_run_new_array_nothrow(size_t size, const std::nothrow_t& nt) noexcept {
    return keep(::operator new[](size, nt), Taken::NewArray);
}

void mode13_run_delete(void* p) noexcept {
    let_go(p);
    ::operator delete(p);
}

void mode13_run_delete_sized(void* p, size_t size) noexcept {
    let_go(p);
    ::operator delete(p, size);
}

void mode13_run_delete_nothrow(void* p, const std::nothrow_t& nt) noexcept {
    let_go(p);
    ::operator delete(p, nt);
}

void mode13_run_delete_array(void* p) noexcept {
    let_go(p);
    ::operator delete[](p);
}

void mode13_run_delete_array_sized(void* p, size_t size) noexcept {
    let_go(p);
    ::operator delete[](p, size);
}

void mode13_run_delete_array_nothrow(void* p, const std::nothrow_t& nt) noexcept {
    let_go(p);
    ::operator delete[](p, nt);
}
}
