// SPDX-License-Identifier: MIT
#include "tests/libretro/frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/support/run.h"

namespace m13test {

namespace {
// Drives a libretro core from the frontend's side, so that tests can feed it input and look at
// what comes out. The core's callbacks carry no user pointer, so the static ones find their object
// through this pointer, which the constructor sets and the destructor clears: only one loaded
// frontend can be alive at a time. run() hands over queued keys and calls retro_run, during which
// the core calls back for input and delivers picture and sound into the public fields the tests
// read.
TestFrontend* current = nullptr;
}

TestFrontend::TestFrontend(const std::string& core_path) {
    std::string path = core_path.empty() ? MODE13_CORE_PATH : core_path;
    // RTLD_NOW resolves the core's function references here, so a missing symbol fails the load
    // with a dlerror text and not in the middle of a test; RTLD_LOCAL keeps the core's symbols
    // from serving libraries loaded later.
    core_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core_) {
        std::fprintf(stderr, "dlopen %s: %s\n", path.c_str(), dlerror());
        return;
    }
// Inside the constructor the name means the member pointer, so decltype gives the type to cast to,
// while #name is the symbol looked up.
#define M13_CORE_FN(name) name = reinterpret_cast<decltype(name)>(dlsym(core_, #name));
    M13_CORE_FUNCTIONS(M13_CORE_FN)
#undef M13_CORE_FN
    scratch_ = temp_dir("frontend");
    // Must come before retro_set_environment: a core may call environment() from within that call,
    // and it dereferences this pointer.
    current = this;
    retro_set_environment(environment);
    retro_set_video_refresh(video);
    retro_set_audio_sample_batch(audio);
    retro_set_input_poll(input_poll);
    retro_set_input_state(input_state);
    retro_init();
}

TestFrontend::~TestFrontend() {
    if (!core_) return;
    retro_deinit();
    // Unloaded, as a frontend closes a core it is done with: what the core
    // left behind would be unreachable now, which the leak checker finds,
    // and the next frontend loads it afresh.
    dlclose(core_);
    current = nullptr;
}

bool TestFrontend::load(const char* content_path) {
    // Only the path is passed, with no data and size 0, so the core has to read the file itself.
    retro_game_info info{content_path, nullptr, 0, nullptr};
    bool ok = retro_load_game(content_path ? &info : nullptr);
    if (ok) retro_get_system_av_info(&av);
    // Cleared after the load, whether it worked or not; log, options and geometry_changes are
    // kept, so errors() still shows why a load failed.
    frames_run = 0;
    sound.clear();
    kept.clear();
    shutdown_asked = false;
    return ok;
}

bool TestFrontend::load_line(const std::string& line) {
    // Shared by all frontends and counted up first, so the files are content1.m13, content2.m13
    // and so on, and none is reused within a process.
    static int n = 0;
    std::string path = scratch_ + "/content" + std::to_string(++n) + ".m13";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() passes its path on.
    std::ofstream(path) << line << "\n";
    return load(path.c_str());
}

void TestFrontend::unload() {
    retro_unload_game();
}

void TestFrontend::reset() {
    retro_reset();
    frames_run = 0;
    sound.clear();
    kept.clear();
}

void TestFrontend::set_option(const std::string& key, const std::string& value) {
    options[key] = value;
    options_updated_ = true;
}

void TestFrontend::run(int n) {
    for (int i = 0; i < n; ++i) {
        for (const Pending& k : keys_) {
            // Null until the core registers its callback; keys queued before that are dropped. The
            // release carries character 0, so the character is typed once.
            if (keyboard_) keyboard_(true, k.keycode, k.character, k.modifiers);
            if (keyboard_) keyboard_(false, k.keycode, 0, k.modifiers);
        }
        keys_.clear();
        retro_run();
        ++frames_run;
        if (keep_frames) kept.push_back(frame);
        // Counted down after the frame: hold(button, 2) is seen by two retro_run calls, going 2,
        // 1, 0, and is erased at 0.
        for (auto it = held_.begin(); it != held_.end();)
            it = --it->second <= 0 ? held_.erase(it) : std::next(it);
        // Motion is relative, so it must not be reported again in the following frame.
        mouse_dx_ = mouse_dy_ = 0;
    }
}

void TestFrontend::key(unsigned keycode, uint32_t character, uint16_t modifiers) {
    keys_.push_back({keycode, character, modifiers});
}

void TestFrontend::hold(unsigned button, int n) {
    held_[button] = n;
}

void TestFrontend::move_mouse(int dx, int dy) {
    mouse_dx_ = dx;
    mouse_dy_ = dy;
}

std::vector<std::string> TestFrontend::errors() const {
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.rfind("ERROR ", 0) == 0) out.push_back(l.substr(6));
    return out;
}

bool TestFrontend::environment(unsigned cmd, void* data) {
    TestFrontend& f = *current;
    switch (cmd) {
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = log_line;
            return true;
        case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
            return true;
        case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
            *static_cast<const char**>(data) =
                f.system_dir.empty() ? nullptr : f.system_dir.c_str();
            return !f.system_dir.empty();
        case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
            *static_cast<unsigned*>(data) = 2;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
            auto* o = static_cast<const retro_core_options_v2*>(data);
            f.option_definitions.clear();
            // The array ends at a null key. Defaults only fill gaps, so a value already set
            // survives the core sending its definitions again.
            for (auto* d = o->definitions; d->key; ++d) {
                f.option_definitions.push_back(*d);
                if (!f.options.count(d->key)) f.options[d->key] = d->default_value;
            }
            return true;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* v = static_cast<retro_variable*>(data);
            auto it = f.options.find(v->key);
            // Points into the map's own string, so it holds only until that option is next
            // changed.
            v->value = it == f.options.end() ? nullptr : it->second.c_str();
            return v->value != nullptr;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = f.options_updated_;
            // Reading the flag clears it, so one or more set_option() calls are announced to the
            // core once.
            f.options_updated_ = false;
            return true;
        case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
            f.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
            return true;
        case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
            f.descriptors.clear();
            f.descriptor_texts.clear();
            for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d) {
                f.descriptors.push_back(*d);
                // Copied as a string, since the descriptor above holds only the core's pointer.
                f.descriptor_texts.push_back(d->description);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_SET_GEOMETRY: {
            auto* g = static_cast<const retro_game_geometry*>(data);
            f.geometry_changes.push_back(std::to_string(g->base_width) + "x" +
                                         std::to_string(g->base_height));
            return true;
        }
        case RETRO_ENVIRONMENT_SHUTDOWN:
            f.shutdown_asked = true;
            return true;
        default:
            return false;
    }
}

void TestFrontend::video(const void* data, unsigned w, unsigned h, size_t pitch) {
    TestFrontend& f = *current;
    // run() still appends the unchanged frame to kept, so kept has one entry for each frame run.
    if (!data) return;  // the frame of before, again
    f.frame.width = int(w);
    f.frame.height = int(h);
    f.frame.pixels.resize(size_t(w) * h);
    // Row by row, because pitch is in bytes and may exceed the visible row: at width 320 and pitch
    // 1536, 1280 bytes are copied and 256 skipped.
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(&f.frame.pixels[size_t(y) * w], static_cast<const uint8_t*>(data) + y * pitch,
                    w * sizeof(uint32_t));
}

size_t TestFrontend::audio(const int16_t* data, size_t frames) {
    TestFrontend& f = *current;
    // frames counts stereo pairs, so 735 frames append 1470 samples.
    f.sound.insert(f.sound.end(), data, data + frames * 2);
    return frames;
}

int16_t TestFrontend::input_state(unsigned port, unsigned device, unsigned, unsigned id) {
    TestFrontend& f = *current;
    if (port != 0) return 0;
    if (device == RETRO_DEVICE_JOYPAD) return f.held_.count(id) ? 1 : 0;
    if (device == RETRO_DEVICE_MOUSE) {
        if (id == RETRO_DEVICE_ID_MOUSE_X) return int16_t(f.mouse_dx_);
        if (id == RETRO_DEVICE_ID_MOUSE_Y) return int16_t(f.mouse_dy_);
    }
    return 0;
}

void TestFrontend::log_line(retro_log_level level, const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    std::string text = buf;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    static const char* const names[] = {"DEBUG", "INFO", "WARN", "ERROR"};
    // The mask keeps the index within the four names.
    current->log.push_back(std::string(names[level & 3]) + " " + text);
}

}  // namespace m13test
