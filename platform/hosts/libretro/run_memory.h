// SPDX-License-Identifier: MIT
#pragma once
// The memory a run takes and does not give back. A program keeps its tables
// until it ends, as on DOS, where ending the program gave all its memory
// back; inside a frontend the process goes on, so the core gives it back
// when the run ends.
//
// The build sends the programs' and the toolkit's own allocation calls
// (malloc, calloc, realloc, free, new (std::nothrow), delete) to the
// functions below (libretro.cmake renames them in the programs' image).
// While a RunMemory lives on a thread, what that thread allocates through
// them is the run's; a free of it lets it go; the RunMemory's end frees the
// rest. The standard library's containers allocate through the throwing
// operator new, which stays the process's own: their memory is given back
// by their destructors, which run when the program's stack unwinds.

#include <cstddef>
#include <new>

namespace pc::retro {

class RunMemory {
  public:
    RunMemory();
    ~RunMemory();
    RunMemory(const RunMemory&) = delete;
    RunMemory& operator=(const RunMemory&) = delete;

    // Blocks the runs hold now, in all.
    static size_t held();
};

}  // namespace pc::retro

extern "C" {
void* mode13_run_malloc(size_t size);
void* mode13_run_calloc(size_t count, size_t size);
void* mode13_run_realloc(void* p, size_t size);
void mode13_run_free(void* p);
void* mode13_run_new_nothrow(size_t size, const std::nothrow_t&) noexcept;
void* mode13_run_new_array_nothrow(size_t size, const std::nothrow_t&) noexcept;
void mode13_run_delete(void* p) noexcept;
void mode13_run_delete_sized(void* p, size_t size) noexcept;
void mode13_run_delete_nothrow(void* p, const std::nothrow_t&) noexcept;
void mode13_run_delete_array(void* p) noexcept;
void mode13_run_delete_array_sized(void* p, size_t size) noexcept;
void mode13_run_delete_array_nothrow(void* p, const std::nothrow_t&) noexcept;
}
