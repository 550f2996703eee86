// SPDX-License-Identifier: MIT
#pragma once
// The sound server's own names of its sources, which SDL does not give:
// SDL lists only the sources that are not monitors, and by their
// descriptions; the server's own tools show these names.

#include <string>
#include <vector>

namespace pc {

struct ServerSource {
    std::string name, description;
};

// A sound server that takes the connection and never answers (a hung
// server, a socket that nothing serves) would hold SDL's audio start, every
// device open and the source list for ever. Called before any of them, once
// a run: the server gets half a second to answer, and one that has not is
// treated as absent for the rest of the run (PULSE_SERVER then names
// kNoSoundServer, which every client of libpulse in the process, SDL's back
// end and ALSA's plugin among them, fails to reach at once).
void shun_silent_sound_server();
inline constexpr const char* kNoSoundServer = "unix:/dev/null";

// The sources of the PulseAudio server SDL talks to (PulseAudio itself or
// PipeWire's), monitors included; empty when there is none or it cannot be
// asked.
std::vector<ServerSource> server_sources();

// The server's name for a capture device given by the user: a source name
// as it is, or SDL's description of a source. Empty when SDL should open
// the name itself. Without a way to ask the server, a name SDL does not
// know is taken for a source name: opening it says whether it is one.
std::string server_source_for(const std::string& name);

}  // namespace pc
