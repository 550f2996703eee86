// SPDX-License-Identifier: MIT
// The process entry in the page. The machine's own entry
// (platform/machine/entry.cpp, compiled here with its main renamed
// mode13_machine_main) takes the options and arguments the page gives
// (Module.arguments: the form's fields, or the page's URL) and starts the
// browser host as its live host. This main ends the run with an explicit
// exit: a main that returns after the program was suspended returns to a
// timer, not to the runtime, and the page would never hear its status.
//
// And the native hosts' services the machine's entry calls: the page has no
// terminal and no X server, its text screen is drawn by the browser host,
// and standard output reaches the page as plain lines.

#include <cstdio>
#include <cstdlib>

#include "platform/hosts/term/text_mirror_plain.h"
#include "platform/hosts/term/text_mirror_terminal.h"
#include "platform/hosts/term/tty_owner.h"
#include "platform/hosts/window/x11_link.h"

int mode13_machine_main(int argc, char* argv[]);

int main(int argc, char* argv[]) {
    std::exit(mode13_machine_main(argc, argv));
}

namespace pc {

void install_text_mirror() {
    set_text_mirror(make_plain_mirror(stdout));
}

void text_mirror_emergency_restore() {}

// No terminal: nothing to restore, no job control to take part in.
namespace tty {
void emergency_restore() {}
void install_job_control() {}
void ending() {}
}  // namespace tty

// No X server: a --window-id names nothing the page could draw into; the
// page is the picture's place whatever it says.
namespace x11 {
bool check_host_window(const Options&, std::string&) {
    return true;
}
}  // namespace x11

}  // namespace pc
