// SPDX-License-Identifier: MIT
#include "platform/hosts/run_checks.h"

#include <filesystem>

#include "platform/hosts/sound/sound_start.h"
#include "platform/hosts/window/x11_link.h"

namespace pc {

// Stops at the first check that fails. What earlier checks handed to the machine or to args stays
// there, and so does a directory already made.
bool check_options(Machine& m, const ProgramArgument* arguments, std::vector<std::string>& args,
                   std::string& error) {
    const Options& o = m.options;
    if (!place_named_arguments(arguments, o.named_args, args, error)) return false;
    // An automatic backend is checked too, since it may end up as a window.
    bool headless_or_term = o.backend == BackendKind::Headless || o.backend == BackendKind::Term;
    if (!headless_or_term && !x11::check_host_window(o, error)) return false;
    std::string why;
    // Reads why when called, so each check must fill it first; it returns false so that a check
    // can report and leave in one statement.
    auto refused = [&](const char* option) {
        error = std::string("option ") + option + ": " + why;
        return false;
    };
    if (!check_sound_source(o.audio_in, m.sound_source, why)) return refused("--audio-in");
    // A WAV the card hears is played aloud: it is part of the run's sound.
    if (m.sound_source.sound) m.sound.set_input(m.sound_source.sound);
    std::error_code ec;
    // Tested first because create_directories() returns false for a directory that already exists.
    if (!std::filesystem::is_directory(o.out_dir) &&
        !std::filesystem::create_directories(o.out_dir, ec)) {
        why = "cannot make directory " + o.out_dir;
        return refused("--out");
    }
    if (!o.text_screen.empty() && !text_screen_load(o.text_screen, why))
        return refused("--text-screen");
    // A relative recording is in the --out directory, as every output is.
    if (!o.record.empty()) {
        // Comes after the --out check, so the directory this path may lie in exists by now.
        std::string path = o.record[0] == '/' ? o.record : o.out_dir + "/" + o.record;
        m.recorder = make_recorder(path, {o.record_scale, &m.sound, 0}, why);
        if (!m.recorder || !m.recorder->start(path, why)) {
            // A recorder that failed to start is dropped, so the machine is not left holding it.
            m.recorder.reset();
            return refused("--record");
        }
    }
    return true;
}

}  // namespace pc
