// SPDX-License-Identifier: MIT
#pragma once
// A small libretro frontend of our own for the core's tests: it loads the
// core with dlopen, answers its environment calls (options, geometry, log,
// keyboard callback, input descriptors, shutdown), runs frames, and types
// keys through the keyboard callback and presses pad buttons between them.

#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace m13test {

// The core's entry points the frontend calls.
// clang-format off
#define M13_CORE_FUNCTIONS(X)                                                         \
    X(retro_init) X(retro_deinit) X(retro_set_environment) X(retro_set_video_refresh) \
    X(retro_set_audio_sample) X(retro_set_audio_sample_batch) X(retro_set_input_poll) \
    X(retro_set_input_state) X(retro_get_system_av_info) X(retro_load_game)           \
    X(retro_unload_game) X(retro_reset) X(retro_run)
// clang-format on

struct CoreFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, width x height
};

class TestFrontend {
  public:
    // Loads the core (MODE13_CORE_PATH unless given) and calls retro_init;
    // the destructor calls retro_deinit and unloads it.
    explicit TestFrontend(const std::string& core_path = "");
    ~TestFrontend();
    TestFrontend(const TestFrontend&) = delete;
    TestFrontend& operator=(const TestFrontend&) = delete;

    bool ok() const { return core_ != nullptr; }
    std::string system_dir = "";
    std::map<std::string, std::string> options;  // what the frontend answers

    // retro_load_game with the content file, or none for nullptr.
    bool load(const char* content_path);
    // Writes a content file holding `line` in a scratch directory and loads it.
    bool load_line(const std::string& line);
    void unload();
    void reset();
    // Changes an option as a user of the menu does.
    void set_option(const std::string& key, const std::string& value);

    // Runs frames; `frames` keeps every frame's picture when asked.
    void run(int n);
    // A key pressed and released before the next frame, through the
    // keyboard callback (keycode, the character it types, modifiers).
    void key(unsigned keycode, uint32_t character = 0, uint16_t modifiers = 0);
    // A pad button (RETRO_DEVICE_ID_JOYPAD_*) held for the next n frames.
    void hold(unsigned button, int n = 1);
    // Mouse motion in the next frame.
    void move_mouse(int dx, int dy);

    // The last frame and every frame's sound so far (stereo pairs).
    CoreFrame frame;
    std::vector<CoreFrame> kept;  // every frame, when keep_frames is set
    bool keep_frames = false;
    std::vector<int16_t> sound;
    int frames_run = 0;
    std::vector<std::string> log;  // "LEVEL text" lines
    bool shutdown_asked = false;
    std::vector<retro_input_descriptor> descriptors;
    std::vector<std::string> descriptor_texts;
    std::vector<retro_core_option_v2_definition> option_definitions;
    std::vector<std::string> geometry_changes;  // "WxH" each time
    retro_system_av_info av{};

    // The errors the core logged.
    std::vector<std::string> errors() const;

  private:
    static bool environment(unsigned cmd, void* data);
    static void video(const void* data, unsigned w, unsigned h, size_t pitch);
    static size_t audio(const int16_t* data, size_t frames);
    static void input_poll() {}
    static int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id);
    static void log_line(retro_log_level level, const char* fmt, ...);

    void* core_ = nullptr;
    std::string scratch_;
    bool options_updated_ = false;
    retro_keyboard_event_t keyboard_ = nullptr;
    struct Pending {
        unsigned keycode;
        uint32_t character;
        uint16_t modifiers;
    };
    std::vector<Pending> keys_;
    std::map<unsigned, int> held_;
    int mouse_dx_ = 0, mouse_dy_ = 0;

#define M13_CORE_FN(name) decltype(&::name) name = nullptr;
    M13_CORE_FUNCTIONS(M13_CORE_FN)
#undef M13_CORE_FN
};

}  // namespace m13test
