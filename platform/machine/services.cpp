// SPDX-License-Identifier: MIT
// The PC's services as pc.h offers them to the toolkit, and the end of a
// run: the keyboard through the BIOS, the clock, the process's exit with
// everything the run leaves behind.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/devices/speaker.h"
#include "platform/machine/machine.h"
#include "platform/machine/signals.h"
#include "platform/output/file_out.h"
#include "platform/output/image_out.h"

namespace pc {

uint8_t* video_ram() {
    return machine().vga.vram;
}

bool allocation_should_fail() {
    return machine().options.fail_alloc;
}

void key_push(uint16_t word) {
    machine().keyboard.push(word);
}

void key_type_text(const std::string& utf8) {
    machine().keyboard.type_text(utf8);
}

bool key_typing_pending() {
    return machine().keyboard.typing_pending();
}

// ---------------------------------------------------------------- keyboard

bool input_exhausted() {
    Machine& m = machine();
    return m.host->input_ended() && m.schedule.input_done() && !m.keyboard.typing_pending();
}

bool kbhit() {
    Machine& m = machine();
    on_poll();
    bool text_mode = m.vga.mode == 3;
    if (text_mode) m.host->pump(m, true);
    if (m.keyboard.has_key()) return true;
    // At the end of all input in text mode, Enter is always waiting, so a
    // prompt that waits for a key goes on.
    return text_mode && input_exhausted();
}

uint8_t getch() {
    Machine& m = machine();
    Keyboard& k = m.keyboard;
    bool live = m.host->live();
    if (!k.has_key() && live && m.vga.mode == 3) text_mirror().input_wait();
    while (!k.has_key()) {
        if (input_exhausted()) return 13;
        // Scripted keys due at later polls cannot arrive while the program
        // waits here without polling: the next of them is the key it gets.
        if (!live && deliver_next_poll_event()) continue;
        // Nothing yet: the BIOS waits; let the machine's time pass.
        advance_to(now_ns() + kRetracePeriodNs);
        if (m.vga.mode == 3 && live) m.host->pump(m, true);
        // Unthrottled, the wait would spin: give the host's time to input.
        if (live && m.options.speed <= 0 && !k.has_key()) idle_host(kRetracePeriodNs / 1e9);
    }
    return k.read();
}

// ---------------------------------------------------------------- time

void delay_ms(uint32_t ms) {
    if (ms == 0) return;
    advance_to(now_ns() + double(ms) * 1e6);
}

int64_t clock_seconds() {
    return machine().options.clock + int64_t(now_ns() / 1e9);
}

double virtual_ms() {
    return now_ns() / 1e6;
}

// ---------------------------------------------------------------- outputs

namespace {

// Warnings held while the picture covers the terminal.
std::vector<std::string>& held_warnings() {
    static std::vector<std::string> held;
    return held;
}

void say(const std::string& line) {
    Machine& m = machine();
    std::string text = (m.program.empty() ? std::string("mode13") : m.program) + ": " + line;
    if (m.host->picture_on_terminal()) {
        held_warnings().push_back(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void write_output(const std::string& name, const std::string& data) {
    std::string error;
    if (!write_file(machine().options.out_dir + "/" + name, data, error))
        report_output_error(error);
}

}  // namespace

void warn(const std::string& line) {
    say(line);
}

void report_output_error(const std::string& line) {
    machine().output_failed = true;
    say(line);
}

void report_stdout_error(int err) {
    Machine& m = machine();
    // A closed pipe ends the run by its signal, as it would any program in
    // a pipeline: nothing to say about it.
    if (m.stdout_failed || m.pending_signal == SIGPIPE || err == EPIPE) return;
    m.stdout_failed = true;
    report_output_error("cannot write the standard output" +
                        (err ? ": " + std::string(std::strerror(err)) : std::string()));
}

void show_held_warnings() {
    for (const std::string& text : held_warnings()) std::fprintf(stderr, "%s\n", text.c_str());
    held_warnings().clear();
}

void write_snapshot(const std::string& name) {
    Machine& m = machine();
    std::string base = m.options.out_dir + "/snap-" + name;
    std::string error;
    if (!write_vga_dump(base + ".vga", m.vga.vram, m.vga.dac, &error) ||
        !write_png(base + ".png", m.vga.vram, m.vga.dac, &error)) {
        report_output_error(error);
        return;
    }
    // The index of the run's snapshots with the virtual time of each.
    std::string path = m.options.out_dir + "/snaps.txt";
    FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f && std::fprintf(f, "snap-%s %.3f\n", name.c_str(), now_ns() / 1e6) > 0;
    int err = ok ? 0 : errno;
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        report_output_error("cannot write " + path +
                            (err ? ": " + std::string(std::strerror(err)) : std::string()));
}

void finish_recording(std::unique_ptr<Recorder>& recording, double ms) {
    Machine& m = machine();
    if (!recording) return;
    std::string error, path = recording->file().path();
    if (!recording->finish(ms, m.vga.dac, error))
        report_output_error(error);
    else if (&recording == &m.clip)
        warn("recording saved as " + path);
    recording.reset();
}

void shutdown_machine() {
    Machine& m = machine();
    if (m.shut_down) return;
    m.shut_down = true;
    // The tone sounding now ends before the recordings take the sound.
    speaker_shutdown();
    double now = now_ns() / 1e6;
    finish_recording(m.recorder, now);
    finish_recording(m.clip, now);
    dsp_shutdown();
    m.host->shutdown();
    text_screen_finish();
    show_held_warnings();
    // The dumps go where the user asked for the run's outputs, never into
    // whatever the current directory happens to be.
    if (!m.host->live() && m.options.out_set) {
        write_output("text.txt", text_dump_txt());
        write_output("text.bin", text_dump_bin());
        if (!m.speaker.log.empty()) write_output("tones.txt", tone_log_text());
    }
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) report_stdout_error(errno);
}

int final_status(int program_status) {
    return program_status == 0 && machine().output_failed ? 74 : program_status;
}

void end_run(int program_status) {
    shutdown_machine();
    if (machine().run_ended) machine().run_ended(final_status(program_status));
    if (int sig = machine().pending_signal) die_of_signal(sig);
    std::exit(final_status(program_status));
}

void die_of_signal(int sig) {
    raise_with_default_action(sig);
    _exit(128 + sig);
}

[[noreturn]] void dos_exit(int status) {
    end_run(status);
}

}  // namespace pc
