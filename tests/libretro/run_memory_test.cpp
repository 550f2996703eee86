// SPDX-License-Identifier: MIT
// The run's memory: what a run's thread takes through the programs'
// allocation calls is held until the program gives it back or the run ends,
// and then given back the way it was taken (the sanitizers check the kind
// and the leak checker that nothing is left).

#include "platform/hosts/libretro/run_memory.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using pc::retro::RunMemory;

TEST(RunMemory, HoldsWhatTheRunKeepsAndGivesItBackAtTheEnd) {
    void* before = mode13_run_malloc(16);
    EXPECT_EQ(RunMemory::held(), 0u) << "taken before the run: the process's own";
    {
        RunMemory run;
        void* table = mode13_run_new_nothrow(64, std::nothrow);
        void* cells = mode13_run_new_array_nothrow(4000, std::nothrow);
        void* screen = mode13_run_calloc(64000, 1);
        void* scratch = mode13_run_malloc(100);
        EXPECT_EQ(RunMemory::held(), 4u);
        mode13_run_free(scratch);
        mode13_run_delete_array_sized(cells, 4000);
        EXPECT_EQ(RunMemory::held(), 2u) << "what the program gave back";
        void* grown = mode13_run_realloc(screen, 1 << 20);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(RunMemory::held(), 2u) << "the grown block in place of the old one";
        // Another thread's blocks are not the run's, and its frees of
        // blocks that are no run's pass through.
        std::thread([] {
            void* other = mode13_run_malloc(32);
            EXPECT_EQ(RunMemory::held(), 2u);
            mode13_run_free(other);
            mode13_run_delete(new int(5));
        }).join();
        EXPECT_NE(table, nullptr);
    }
    EXPECT_EQ(RunMemory::held(), 0u) << "the table and the grown screen given back at the end";
    mode13_run_free(before);
}

}  // namespace
