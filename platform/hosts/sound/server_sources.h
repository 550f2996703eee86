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
