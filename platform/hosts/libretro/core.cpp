// SPDX-License-Identifier: MIT
// The libretro core: the entry points a frontend calls. One run at a time:
// the program named by the content file (NAME.m13) or, without content, by
// the core's options, on a machine made afresh for it.

#include <dirent.h>
#include <libretro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosts/libretro/content.h"
#include "platform/hosts/libretro/core_host.h"
#include "platform/hosts/libretro/core_keys.h"
#include "platform/hosts/libretro/core_options.h"
#include "platform/hosts/libretro/core_pad.h"
#include "platform/hosts/libretro/program_image.h"
#include "platform/hosts/libretro/run_memory.h"
#include "platform/hosts/run_checks.h"
#include "platform/hosts/window/x11_link.h"
#include "platform/machine/machine.h"
#include "platform/machine/profile.h"

namespace pc::retro {

namespace {

// How long the closing text stays before the core asks the frontend to
// close, unless a key or button comes first: 5 s of refreshes.
constexpr int kClosingFrames = 5 * 70;
// A held button repeats as a held key does: after half a second, ten times
// a second.
constexpr int kRepeatDelay = 35, kRepeatEvery = 7;

// The program's exit, carried out of its thread.
struct RunEnded {
    int status;
};

[[noreturn]] void throw_run_ended(int status) {
    throw RunEnded{status};
}

struct Core {
    retro_environment_t environ = nullptr;
    retro_video_refresh_t video = nullptr;
    retro_audio_sample_batch_t audio = nullptr;
    retro_input_poll_t input_poll = nullptr;
    retro_input_state_t input_state = nullptr;
    retro_log_printf_t log = nullptr;

    std::string system_dir;
    std::unique_ptr<CoreOptions> options;

    // The run.
    bool loaded = false;
    bool from_content = false;
    RunChoice choice;
    Coroutine coroutine;
    CoreHost* host = nullptr;  // the machine owns it
    int status = 0;
    bool ended_said = false;
    int closing_left = 0;
    bool shutdown_asked = false;
    bool key_after_end = false;
    int shown_w = 0, shown_h = 0;

    std::vector<PadButton> pad;
    std::vector<int> held;  // frames each pad button has been held
    std::vector<retro_input_descriptor> descriptors;
    bool mouse_held[3] = {};
    // The first motion the frontend reports is the pointer arriving in its
    // window, not the user moving it (worms would end at once): dropped.
    bool motion_seen = false;
};

Core& core() {
    static Core c;
    return c;
}

void say(retro_log_level level, const std::string& line) {
    Core& c = core();
    if (c.log)
        c.log(level, "[mode13] %s\n", line.c_str());
    else
        std::fprintf(stderr, "[mode13] %s\n", line.c_str());
}

const char* option_value(const std::string& key) {
    retro_variable v{key.c_str(), nullptr};
    if (core().environ && core().environ(RETRO_ENVIRONMENT_GET_VARIABLE, &v)) return v.value;
    return nullptr;
}

// The WAV files of the system folder's mode13/, by name.
std::vector<std::string> system_wavs(const std::string& system_dir) {
    std::vector<std::string> names;
    if (system_dir.empty()) return names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(system_dir + "/mode13", ec)) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0 &&
            e.is_regular_file(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.size() > 100) names.resize(100);
    return names;
}

bool word_given(const std::vector<std::string>& words, const std::string& option) {
    for (const std::string& w : words)
        if (w == option || w.rfind(option + "=", 0) == 0) return true;
    return false;
}

// Makes the machine afresh and starts the run of `choice` on it. False with
// one line when the command line is not one the program can run.
bool start_run(const RunChoice& choice, std::string& error) {
    Core& c = core();
    c.coroutine.stop();
    c.host = nullptr;
    renew_machine();
    restore_program_image();
    Machine& m = machine();
    const CoreProgram& p = *choice.program;
    std::string name = p.name;

    std::vector<std::string> words = {name};
    words.insert(words.end(), choice.words.begin(), choice.words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    m.program = name;
    ParseResult parsed = parse_options(int(words.size()), argv.data(), m.options);
    Options& o = m.options;
    if (parsed.ok && (o.help || o.keys))
        parsed = {false, "--help and --keys print and end: not for a run", {}};
    // The sound input the options chose, unless the line names one.
    if (parsed.ok && !word_given(choice.words, "--audio-in")) {
        const char* v = option_value(kSoundKey);
        o.audio_in = audio_in_for(v ? v : "silence", c.system_dir);
    }
    std::string e;
    if (!parsed.ok) {
        error = name + ": " + parsed.error;
    } else if (o.audio_in == "list") {
        error = name + ": option --audio-in: list is not a source";
    } else if (!check_options(m, p.arguments, parsed.program_args, e)) {
        error = name + ": " + e;
    } else if (!check_program_arguments(p, parsed.program_args, e)) {
        error = e;
    }
    if (!error.empty()) return false;
    if (m.sound_source.kind == SoundSource::Default || m.sound_source.kind == SoundSource::Device)
        say(RETRO_LOG_WARN, name + ": --audio-in=" + o.audio_in +
                                ": this frontend gives the core no microphone; the sound card "
                                "hears silence");

    m.profile = &profile_for(name);
    m.key_help = key_table_text(name, p.keys) + "\nEsc ends, any other key: back";
    auto host = std::make_unique<CoreHost>(c.coroutine);
    c.host = host.get();
    m.host = std::move(host);
    m.run_ended = throw_run_ended;
    // The frontend paces the run, a retrace a frame.
    o.speed = 1;
    if (!o.clock_set) o.clock = int64_t(std::time(nullptr));
    for (const InputEvent& ev : o.input) m.schedule.add(ev);
    for (const When& w : o.snaps) m.schedule.add_snapshot(w);
    m.schedule.set_time_limit(o.max_time);
    if (!o.snaps.empty()) std::remove((o.out_dir + "/snaps.txt").c_str());
    m.clock.wall_anchor_s = wall_seconds();

    c.status = 0;
    c.ended_said = false;
    c.closing_left = kClosingFrames;
    c.shutdown_asked = false;
    c.key_after_end = false;
    std::vector<std::string> args = {name};
    args.insert(args.end(), parsed.program_args.begin(), parsed.program_args.end());
    int (*entry)(int, char**) = p.main;
    c.coroutine.start([args, entry] {
        // What the run takes and keeps is given back when it ends: when
        // the program exits, or when the frontend stops it where it waits.
        RunMemory memory;
        std::vector<std::string> a = args;
        std::vector<char*> v;
        for (std::string& s : a) v.push_back(s.data());
        v.push_back(nullptr);
        try {
            end_run(entry(int(a.size()), v.data()));
        } catch (const RunEnded& e) {
            core().status = e.status;
        }
    });
    return true;
}

// The run of the options' program (no content).
RunChoice choice_from_options() {
    RunChoice choice;
    const char* name = option_value(kProgramKey);
    choice.program = find_program(name ? name : "");
    if (!choice.program) choice.program = &kCorePrograms[0];
    choice.words = words_from_options(*choice.program,
                                      [](const std::string& key) { return option_value(key); });
    return choice;
}

void set_descriptors() {
    Core& c = core();
    c.pad = pad_buttons(c.choice.program->keys);
    c.held.assign(c.pad.size(), 0);
    c.descriptors.clear();
    for (const PadButton& b : c.pad)
        c.descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, b.id, b.description.c_str()});
    c.descriptors.push_back({0, 0, 0, 0, nullptr});
    c.environ(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, c.descriptors.data());
}

// Ends the run, unwinding the program where it waits, and frees what the
// machine holds.
void end_load() {
    Core& c = core();
    c.coroutine.stop();
    c.host = nullptr;
    c.loaded = false;
    renew_machine();
}

bool load(const RunChoice& choice) {
    Core& c = core();
    std::string error;
    c.choice = choice;
    if (!start_run(choice, error)) {
        say(RETRO_LOG_ERROR, error);
        end_load();
        return false;
    }
    c.loaded = true;
    c.motion_seen = false;
    set_descriptors();
    return true;
}

void on_key(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
    Core& c = core();
    if (!down || !c.loaded) return;
    if (c.coroutine.ended()) {
        c.key_after_end = true;
        return;
    }
    if (!c.host) return;
    keys::Translation t = translate_key(keycode, character, modifiers);
    if (t.action == keys::Action::Key) c.host->key(t.word);
    if (t.action == keys::Action::Pause) c.host->pause();
}

// The pad and the mouse, once a frame.
void read_devices() {
    Core& c = core();
    c.input_poll();
    bool ended = c.coroutine.ended();
    for (size_t i = 0; i < c.pad.size(); ++i) {
        bool down = c.input_state(0, RETRO_DEVICE_JOYPAD, 0, c.pad[i].id) != 0;
        int& held = c.held[i];
        held = down ? held + 1 : 0;
        bool fire = held == 1 || (held > kRepeatDelay && (held - kRepeatDelay) % kRepeatEvery == 0);
        if (!fire) continue;
        if (ended) {
            c.key_after_end = true;
        } else if (c.host) {
            c.host->key(c.pad[i].word);
        }
    }
    int dx = c.input_state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
    int dy = c.input_state(0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y);
    if ((dx || dy) && c.host && !ended) {
        if (c.motion_seen) c.host->mouse_motion(dx, dy);
        c.motion_seen = true;
    }
    const unsigned buttons[3] = {RETRO_DEVICE_ID_MOUSE_LEFT, RETRO_DEVICE_ID_MOUSE_MIDDLE,
                                 RETRO_DEVICE_ID_MOUSE_RIGHT};
    for (int b = 0; b < 3; ++b) {
        bool down = c.input_state(0, RETRO_DEVICE_MOUSE, 0, buttons[b]) != 0;
        if (down == c.mouse_held[b]) continue;
        c.mouse_held[b] = down;
        if (ended) {
            if (down) c.key_after_end = true;
        } else if (c.host) {
            c.host->mouse_button(b, down);
        }
    }
}

// Without content, a change of the options' program or of its arguments
// starts the run afresh.
void follow_options() {
    Core& c = core();
    bool updated = false;
    if (!c.environ(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) || !updated) return;
    if (c.from_content) return;
    RunChoice now = choice_from_options();
    if (now.program == c.choice.program && now.words == c.choice.words) return;
    say(RETRO_LOG_INFO, std::string("options changed: starting ") + now.program->name);
    load(now);
}

void show(const CoreHost& h) {
    Core& c = core();
    if (h.width() != c.shown_w || h.height() != c.shown_h) {
        c.shown_w = h.width();
        c.shown_h = h.height();
        retro_game_geometry g{unsigned(h.width()), unsigned(h.height()), kTextPictureW,
                              kTextPictureH, 4.0f / 3.0f};
        c.environ(RETRO_ENVIRONMENT_SET_GEOMETRY, &g);
    }
    c.video(h.pixels(), unsigned(h.width()), unsigned(h.height()),
            size_t(h.width()) * sizeof(uint32_t));
    c.audio(h.samples(), kSamplesPerRetrace);
}

}  // namespace

}  // namespace pc::retro

namespace pc::x11 {

// The frontend's window is the frontend's: there is no window of another
// program (--window-id) for the core to draw into, and none to check.
bool check_host_window(const Options&, std::string&) {
    return true;
}

}  // namespace pc::x11

using namespace pc;
using namespace pc::retro;

RETRO_API unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t cb) {
    Core& c = core();
    c.environ = cb;
    retro_log_callback log{};
    if (cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) c.log = log.log;
    bool yes = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &yes);
    const char* dir = nullptr;
    if (cb(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &dir) && dir) c.system_dir = dir;
    c.options = std::make_unique<CoreOptions>(system_wavs(c.system_dir));
    unsigned version = 0;
    if (cb(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2)
        cb(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2,
           const_cast<retro_core_options_v2*>(c.options->v2()));
    else
        cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(c.options->variables()));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) {
    core().video = cb;
}
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) {
    core().audio = cb;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) {
    core().input_poll = cb;
}
RETRO_API void retro_set_input_state(retro_input_state_t cb) {
    core().input_state = cb;
}

RETRO_API void retro_init(void) {}

RETRO_API void retro_deinit(void) {
    end_load();
    core().options.reset();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "mode13";
    info->library_version = MODE13_VERSION;
    info->valid_extensions = "m13";
    info->need_fullpath = true;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {};
    info->geometry = {unsigned(kScreenW), unsigned(kScreenH), unsigned(kTextPictureW),
                      unsigned(kTextPictureH), 4.0f / 3.0f};
    info->timing.fps = pc::kRetraceHz;
    info->timing.sample_rate = kSoundRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset(void) {
    Core& c = core();
    if (c.loaded) load(c.choice);
}

RETRO_API void retro_run(void) {
    Core& c = core();
    if (!c.loaded) return;
    follow_options();
    if (!c.loaded) return;
    read_devices();
    if (c.coroutine.resume()) {
        show(*c.host);
        return;
    }
    // The program has ended: its closing text stays a while, then the core
    // asks the frontend to close.
    if (!c.ended_said) {
        c.ended_said = true;
        say(RETRO_LOG_INFO,
            std::string(c.choice.program->name) + " ended with status " + std::to_string(c.status));
    }
    c.host->draw_still();
    show(*c.host);
    if (c.closing_left > 0) --c.closing_left;
    if ((c.closing_left == 0 || c.key_after_end) && !c.shutdown_asked) {
        c.shutdown_asked = true;
        c.environ(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
}

RETRO_API size_t retro_serialize_size(void) {
    return 0;
}
RETRO_API bool retro_serialize(void*, size_t) {
    return false;
}
RETRO_API bool retro_unserialize(const void*, size_t) {
    return false;
}
RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
    Core& c = core();
    c.shown_w = c.shown_h = 0;
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!c.environ(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        say(RETRO_LOG_ERROR, "the frontend does not take 32-bit pixels (XRGB8888)");
        return false;
    }
    retro_keyboard_callback keyboard{on_key};
    c.environ(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
    RunChoice choice;
    c.from_content = game && game->path;
    if (c.from_content) {
        std::string error;
        if (!read_content(game->path, choice, error)) {
            say(RETRO_LOG_ERROR, error);
            return false;
        }
    } else {
        choice = choice_from_options();
    }
    return load(choice);
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
    return false;
}

RETRO_API void retro_unload_game(void) {
    end_load();
}

RETRO_API unsigned retro_get_region(void) {
    return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned) {
    return nullptr;
}
RETRO_API size_t retro_get_memory_size(unsigned) {
    return 0;
}
