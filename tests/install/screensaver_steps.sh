#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's steps into the screen saver, as a new user takes them on a
# fresh desktop (Xvfb, the real xscreensaver, a user with an empty HOME):
# mode13 --add-to-screensaver writes ~/.xscreensaver, which the settings
# program has not written yet; the daemon is started as the session starts
# it (the screen saver's own desktop entry linked into ~/.config/autostart,
# its Exec run); picking a program runs it with its arguments. Then the same
# with a ~/.xscreensaver as the settings program writes it
# (settings-written.xscreensaver) while the daemon already runs: the
# screen saver's own list stays after ours, and a second run adds nothing.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/host.sh" || exit 1
host_need cmake Xvfb xscreensaver xscreensaver-command pgrep
fail() {
    echo "FAIL: $*"
    tail -15 "$tmp/saver.log" 2>/dev/null
    exit 1
}
source "$here/saver.bash" || exit 1
entry=/usr/share/xscreensaver/xscreensaver.desktop
[[ -f "$entry" ]] || { echo "SKIP: the screen saver has no desktop entry $entry"; exit 77; }

host_begin
saver_user
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "cmake --install failed"
hacks="$prefix/libexec/xscreensaver"
host_start_xvfb 800x600x24

# A HOME of the user's own, as a new account has it.
new_home() {
    home="$tmp/$1"
    mkdir -p "$home"
    [[ -n "$2" ]] && cp "$2" "$home/.xscreensaver"
    [[ -n "${as_user[*]}" ]] && chown -R nobody "$home"
}
# add: the launcher's command, as the user types it.
add() { run_as "$prefix/bin/mode13" --add-to-screensaver >"$tmp/add.out" 2>&1 || fail "add: $(cat "$tmp/add.out")"; }
# pick N COMMAND: the screen saver's N-th program (as picked in the
# settings) runs as COMMAND.
pick() {
    run_as xscreensaver-command -select "$1" >/dev/null 2>&1 || fail "xscreensaver-command -select $1"
    local hack
    hack="$(saver_hack "$2")"
    [[ -n "$hack" ]] || fail "picking $1 did not run $2: $(ps -u "$user" -o args= | grep mode13)"
    echo "  picked $1: $2 runs (pid $hack)"
}

# A fresh desktop: no ~/.xscreensaver yet.
new_home fresh ""
add
grep -q "added 10 programs" "$tmp/add.out" || fail "add said $(cat "$tmp/add.out")"
# The session starts the daemon from the desktop entry linked into
# ~/.config/autostart, as the README has it: its Exec, run as the user.
run_as mkdir -p "$home/.config/autostart"
run_as ln -s "$entry" "$home/.config/autostart/"
exec_line="$(sed -n 's/^Exec=//p' "$home/.config/autostart/xscreensaver.desktop")"
[[ -n "$exec_line" ]] || fail "the linked desktop entry has no Exec"
read -ra exec_words <<<"$exec_line"
start_saver run_as "${exec_words[@]}"
echo "a fresh home: ~/.xscreensaver made by mode13 --add-to-screensaver; the daemon started as $exec_line"
pick 1 "$hacks/mode13-worms"
pick 2 "$hacks/mode13-fireworks --arg-fireworks 5 --arg-sparks 90"
pick 10 "$hacks/mode13-voidglide"
saver_exit

# The settings program wrote ~/.xscreensaver, and the daemon runs already.
new_home written "$here/settings-written.xscreensaver"
start_saver run_as xscreensaver --no-splash
add
grep -q "added 10 programs" "$tmp/add.out" || fail "add said $(cat "$tmp/add.out")"
# The file as it was, our lines added at the top of its programs.
diff "$here/settings-written.xscreensaver" "$home/.xscreensaver" | grep -v '^[0-9a-z,]*$' >"$tmp/diff"
grep -q '^<' "$tmp/diff" && fail "add changed lines of the file: $(grep '^<' "$tmp/diff" | head -3)"
[[ $(grep -c "^> .*$hacks/mode13-" "$tmp/diff") -eq 10 ]] || fail "add did not add 10 lines: $(cat "$tmp/diff")"
pick 3 "$hacks/mode13-sandfall"
pick 9 "$hacks/mode13-puddle /S"
cp "$home/.xscreensaver" "$tmp/once"
add
grep -q "in .* already" "$tmp/add.out" || fail "a second add said $(cat "$tmp/add.out")"
cmp -s "$tmp/once" "$home/.xscreensaver" || fail "a second add changed the file"
echo "a home the settings program wrote: the programs added while the daemon ran, once"
echo PASS
