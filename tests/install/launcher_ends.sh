#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed launcher's ways out. A cycle drawing in a terminal (tmux)
# whose launcher alone gets SIGTERM, SIGHUP, SIGINT or SIGKILL takes its
# running program with it (the program and the watchdog are gone), gives
# the terminal back (normal screen, the settings it found) and ends by the
# same signal; a Ctrl-C typed on the terminal still ends the program as Esc
# does and the cycle with it. A program missing from libexec is named in
# one line, and neither a run nor a cycle reports success.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need cmake tmux ps awk
fail() {
    echo "FAIL: $*"
    [[ -n "${session:-}" ]] && t capture-pane -t "$session" -p 2>/dev/null | grep -v '^$' | tail -20
    exit 1
}

host_begin
host_start_tmux launcher
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || fail "cmake --install failed"
mode13="$prefix/bin/mode13"

# A process that is gone, or has ended and waits to be reaped, is not alive.
alive() {
    local state
    state="$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)"
    [[ -n "$state" && "$state" != Z && "$state" != X ]]
}
gone() { alive "$1" && echo no || echo yes; }
pane_has() { t capture-pane -t "$session" -p | grep -q -- "$1" && echo yes || echo no; }
# The ids of the launcher's children that run a program (mode13-PROGRAM).
programs_of() { ps -o pid=,comm= --ppid "$1" 2>/dev/null | awk '$2 ~ /^mode13-/ { print $1 }'; }

# The pane: the terminal's settings before, the cycle, its status after.
cat >"$tmp/pane.sh" <<EOF
stty -g >"\$1/before"
"$mode13" --cycle=1 --term
echo "status=\$?"
exec sleep 600
EOF

# what is sent | to whom | the launcher's status | what the program ended with
cases=(
    "TERM|launcher|143|the signal"
    "HUP|launcher|129|the signal"
    "INT|launcher|130|Esc"
    "KILL|launcher|137|the signal"
    "C-c|terminal|0|Esc"
)
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r sig whom want ended <<<"$row"
    n=$((n + 1))
    session="case$n"
    mkdir "$tmp/$session"
    t -f /dev/null new-session -d -s "$session" -x 100 -y 30 \
        "env -i PATH=\"$PATH\" HOME=\"$tmp\" TERM=screen bash --norc --noprofile $tmp/pane.sh $tmp/$session" ||
        fail "$sig: no tmux session"
    wait_for 1 t display-message -t "$session" -p '#{alternate_on}' || fail "$sig: no picture"
    pane_shell="$(t display -p -t "$session" '#{pane_pid}')"
    launcher="$(ps -o pid= --ppid "$pane_shell" | tr -d ' ')"
    program="$(programs_of "$launcher")"
    children="$(ps -o pid= --ppid "$launcher" | tr '\n' ' ')"
    [[ -n "$program" ]] || fail "$sig: no program under the launcher ($launcher)"
    sleep 0.5
    if [[ "$whom" == terminal ]]; then
        t send-keys -t "$session" "$sig"
    else
        kill -s "$sig" "$launcher"
    fi
    wait_for yes pane_has 'status=' || fail "$sig: the launcher did not end"
    wait_for yes gone "$program" || fail "$sig: the program ($program) is left running"
    for c in $children; do [[ "$(gone "$c")" == yes ]] || fail "$sig: child $c left running"; done
    [[ "$(pane_has "status=$want")" == yes ]] || fail "$sig: the launcher did not end with $want"
    [[ "$(t display-message -t "$session" -p '#{alternate_on}')" == 0 ]] ||
        fail "$sig: the terminal is left on the picture's screen"
    tty="$(t display -p -t "$session" '#{pane_tty}')"
    [[ "$(stty -g <"$tty")" == "$(cat "$tmp/$session/before")" ]] ||
        fail "$sig: the terminal's settings are not given back"
    # worms, the first of the cycle, prints its title box after an Esc only.
    boxed=no
    t capture-pane -t "$session" -p | grep -q '[╔┌]' && boxed=yes
    [[ "$ended" == Esc && $boxed == no ]] && fail "$sig: worms did not end as on Esc"
    [[ "$ended" != Esc && $boxed == yes ]] && fail "$sig: worms ended as on Esc"
    echo "$sig to the $whom: the launcher ended with $want, worms by $ended, the terminal given back"
    t kill-session -t "$session"
done

# A program missing from libexec.
rm "$prefix/libexec/xscreensaver/mode13-sandfall"
session=""
# arguments | the status | what the one line says
missing=(
    "sandfall|127|mode13: sandfall is not installed"
    "--cycle=0.02 --headless --out=$tmp/cycle|127|mode13: sandfall is not installed"
)
for row in "${missing[@]}"; do
    IFS='|' read -r args want said <<<"$row"
    read -r -a argv <<<"$args"
    "$mode13" "${argv[@]}" >/dev/null 2>"$tmp/err" </dev/null
    status=$?
    [[ $status -eq $want ]] || fail "mode13 $args: status $status, not $want: $(cat "$tmp/err")"
    [[ $(wc -l <"$tmp/err") -eq 1 ]] || fail "mode13 $args: not one line: $(cat "$tmp/err")"
    grep -q "^$said" "$tmp/err" || fail "mode13 $args said: $(cat "$tmp/err")"
    echo "mode13 $args: status $status, \"$(cat "$tmp/err")\""
done
for p in worms fireworks crosswarp voidglide; do
    [[ -f "$tmp/cycle/$p/text.txt" ]] || fail "the cycle did not run $p"
done
echo "PASS"
