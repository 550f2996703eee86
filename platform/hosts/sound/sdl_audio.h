// SPDX-License-Identifier: MIT
#pragma once
// SDL's audio for the hosts: started once and quietly, for the speaker's
// output and the sound card's input.
//
// The audio libraries under SDL (ALSA, PulseAudio, JACK, ...) write their
// own complaints to standard error when there is no server or card; here
// they are kept quiet, and what the user needs to know is one line of ours,
// said through warn.

#include <SDL.h>

#include <cstdint>
#include <string>

namespace pc {

// Starts SDL's audio subsystem; false with SDL's reason. A failure is
// remembered: later calls fail at once with the same reason.
bool sdl_audio_start(std::string& error);

// SDL_OpenAudioDevice with the libraries kept quiet; 0 with SDL's reason.
// name null is the default device.
SDL_AudioDeviceID sdl_audio_open(const char* name, bool capture, const SDL_AudioSpec& want,
                                 SDL_AudioSpec& have, int allowed_changes, std::string& error);
void sdl_audio_close(SDL_AudioDeviceID device);

// The device was lost (its server or hardware went away); it stays lost.
bool sdl_audio_lost(SDL_AudioDeviceID device);

// SDL talks to a PulseAudio server (PulseAudio itself or PipeWire's): the
// server's source names can be opened through PULSE_SOURCE.
bool sdl_audio_on_sound_server();

// Runs fn with standard error sent to /dev/null (for libraries that print
// while they start or connect).
template <class F>
auto sdl_audio_quietly(F&& fn) -> decltype(fn());

namespace detail {
int quiet_begin();
void quiet_end(int saved);
}  // namespace detail

template <class F>
auto sdl_audio_quietly(F&& fn) -> decltype(fn()) {
    struct Restore {
        int saved;
        ~Restore() { detail::quiet_end(saved); }
    } restore{detail::quiet_begin()};
    return fn();
}

}  // namespace pc
