// SPDX-License-Identifier: MIT
// The WAV reader of --audio-in=FILE against chunk lengths that claim more
// than the file holds: the samples that are there are read, and nothing
// near the claimed size is allocated on the file's word.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/hosts/sound/wav_file.h"
#include "tests/support/wav.h"

namespace {

// SDL's allocations, passed on to the ones SDL had, with the largest one
// asked for noted.
struct Allocations {
    SDL_malloc_func malloc_fn;
    SDL_calloc_func calloc_fn;
    SDL_realloc_func realloc_fn;
    SDL_free_func free_fn;
    size_t largest = 0;
};
Allocations g_sdl;

void* noted_malloc(size_t n) {
    g_sdl.largest = std::max(g_sdl.largest, n);
    return g_sdl.malloc_fn(n);
}
void* noted_calloc(size_t count, size_t n) {
    g_sdl.largest = std::max(g_sdl.largest, count * n);
    return g_sdl.calloc_fn(count, n);
}
void* noted_realloc(void* p, size_t n) {
    g_sdl.largest = std::max(g_sdl.largest, n);
    return g_sdl.realloc_fn(p, n);
}
void noted_free(void* p) {
    g_sdl.free_fn(p);
}

class NotedAllocations {
  public:
    NotedAllocations() {
        SDL_GetMemoryFunctions(&g_sdl.malloc_fn, &g_sdl.calloc_fn, &g_sdl.realloc_fn,
                               &g_sdl.free_fn);
        SDL_SetMemoryFunctions(noted_malloc, noted_calloc, noted_realloc, noted_free);
        g_sdl.largest = 0;
    }
    ~NotedAllocations() {
        SDL_SetMemoryFunctions(g_sdl.malloc_fn, g_sdl.calloc_fn, g_sdl.realloc_fn, g_sdl.free_fn);
    }
    size_t largest() const { return g_sdl.largest; }
};

void put_u32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i));
}

std::string write_file(const std::string& bytes) {
    char path[] = "/tmp/wav_file_XXXXXX.wav";
    int fd = mkstemps(path, 4);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    return path;
}

TEST(WavFile, ChunkClaimingMoreThanTheFileIsReadToTheEnd) {
    const int frames = 100;
    // 8-bit mono at the card's rate: the samples come out as they are.
    const std::string plain = m13test::wav_bytes(11025, 1, 8, std::string(frames, char(90)));
    // The same with an odd-length chunk before the samples (padded to even).
    std::string listed =
        plain.substr(0, 36) + "LIST" + std::string("\3\0\0\0abc\0", 8) + plain.substr(36);
    put_u32(listed, 4, uint32_t(listed.size() - 8));
    // A file that begins at "WAVE", without the RIFF chunk's head.
    const std::string headless = plain.substr(8);
    struct Case {
        const char* what;
        std::string bytes;
        size_t length_at;  // where the samples' chunk gives its length
        uint32_t claimed;
    } cases[] = {
        {"as long as it is", plain, 40, frames},
        {"one byte more", plain, 40, frames + 1},
        {"2 GB", plain, 40, 0x7FFFFFFF},
        {"4 GB", plain, 40, 0xFFFFFFF0},
        {"4 GB after an odd chunk", listed, 52, 0xFFFFFFF0},
        {"the odd chunk as it is", listed, 52, frames},
        {"4 GB with no RIFF head", headless, 32, 0xFFFFFFF0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_u32(c.bytes, c.length_at, c.claimed);
        std::string path = write_file(c.bytes);
        std::vector<uint8_t> from_file, from_memory;
        std::string error;
        NotedAllocations noted;
        ASSERT_TRUE(pc::load_wav_u8_mono(path, 11025, from_file, error)) << error;
        ASSERT_TRUE(pc::decode_wav_u8_mono(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                           c.bytes.size(), 11025, from_memory, error))
            << error;
        EXPECT_LT(noted.largest(), size_t(1) << 16);
        std::remove(path.c_str());
        EXPECT_EQ(from_file, std::vector<uint8_t>(frames, 90));
        EXPECT_EQ(from_memory, from_file);
    }
}

}  // namespace
