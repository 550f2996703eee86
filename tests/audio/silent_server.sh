#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sound server that takes the connection and never answers (a socket of
# the test's own where XDG_RUNTIME_DIR says the server is), for the
# speaker, the capture and --audio-in=list, each run in a terminal (tmux):
# the program waits for it once, briefly, and then runs as without a sound
# server: sandfall goes on beeping and ends on Esc, glowbugs draws its
# swarm, says it hears nothing and ends on Esc, the list ends. The socket
# sees one connection a run: nothing in the program connects again.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux python3
host_need_built sandfall glowbugs

host_begin
host_start_tmux silent
server=""
host_end_on_exit server
session=""
fail() {
    echo "FAIL: $*"
    [[ -n "$session" ]] && t capture-pane -t "$session" -p 2>/dev/null | grep -v '^$' | tail -20
    exit 1
}

# Accepts every connection, holds it, never reads or writes; one line in
# the log for each.
mkdir -m 700 "$tmp/run"
python3 -c '
import os, socket, sys
path, log = sys.argv[1:]
os.makedirs(os.path.dirname(path), exist_ok=True)
s = socket.socket(socket.AF_UNIX)
s.bind(path)
s.listen(64)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
    with open(log, "a") as f:
        f.write("accepted\n")
' "$tmp/run/pulse/native" "$tmp/accepted" &
server=$!
for _ in $(seq 100); do [[ -S "$tmp/run/pulse/native" ]] && break; sleep 0.05; done
[[ -S "$tmp/run/pulse/native" ]] || fail "the silent socket is not there"

pane_has() { t capture-pane -t "$session" -p | grep -q -- "$1" && echo yes || echo no; }
drawn() { t capture-pane -t "$session" -p | grep -c '[^ ]' | awk '{ print ($1 > 3) ? "yes" : "no" }'; }

# name | command line | keys sent while the picture is up (then Esc) | a line it says
cases=(
    "the speaker|sandfall --term|Down Down Down|"
    "the capture|glowbugs --term|Space|glowbugs: no sound capture device"
    "the list|glowbugs --audio-in=list||glowbugs: no sound capture devices"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r name command keys said <<<"$row"
    n=$((n + 1))
    session="case$n"
    rm -f "$tmp/accepted"
    t -f /dev/null new-session -d -s "$session" -x 100 -y 30 \
        "env -i PATH=\"$PATH\" HOME=\"$tmp\" TERM=screen XDG_RUNTIME_DIR=\"$tmp/run\" \
         $bin/$command; echo status=\$?; exec sleep 600" || fail "$name: no tmux session"
    if [[ -n "$keys" ]]; then
        wait_for 1 t display-message -t "$session" -p '#{alternate_on}' || fail "$name: no picture"
        wait_for yes drawn || fail "$name: the picture stays blank"
        for k in $keys; do
            t send-keys -t "$session" "$k"
            sleep 0.2
        done
        t send-keys -t "$session" Escape
    fi
    wait_for yes pane_has 'status=' || fail "$name: $command did not end"
    [[ "$(pane_has 'status=0')" == yes ]] || fail "$name: $command did not end well"
    [[ -z "$said" || "$(pane_has "$said")" == yes ]] || fail "$name: \"$said\" not said"
    connections="$(wc -l <"$tmp/accepted" 2>/dev/null || echo 0)"
    [[ $connections -eq 1 ]] || fail "$name: $connections connections to the server, not one"
    echo "$name ($command): ended well, the server tried once"
    t kill-session -t "$session"
done
echo "PASS"
