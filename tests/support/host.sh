# SPDX-License-Identifier: MIT
# Set-up shared by the tests that run the programs on a real X server (Xvfb)
# or a real terminal (tmux). Source it, then call host_begin; a script defines
# its own fail(), which the functions here call on an error.
#
#   host_need TOOL...          skip the test (exit 77) when a tool is missing
#   host_need_built PROGRAM... fail the test when $bin/PROGRAM is not built
#   host_begin                 make the scratch directory $tmp, set the trap
#   host_end_on_exit VAR...    also end the processes whose ids VARs hold
#   host_start_xvfb SCREEN     a private X server on a free display ($DISPLAY)
#   host_start_tmux NAME       a private tmux server; t runs tmux commands on it
#   host_shell_pane SESSION W H  a session with a plain shell ($shell: its id)
#   wait_for WANT COMMAND...   wait until the command prints WANT
#   host_await_window TITLE    print the id of the first window called TITLE
#                              once it is there (empty after 10 s)
#   host_await_file FILE PID   wait until FILE is written (10 s), failing when
#                              process PID ends first or it never is
#   host_await_exit VAR        wait until the process whose id VAR holds has
#                              ended (5 s) and reap it: $status, VAR emptied

# The tests read terminals' UTF-8 text (box drawing, half blocks) and count
# its characters: they need a UTF-8 locale whatever the caller has.
export LC_ALL=C.UTF-8

# Ends the test as skipped when any of the tools is missing.
host_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# Fails the test when a program it runs is not built in $bin.
host_need_built() {
    local p
    for p in "$@"; do
        [[ -x "$bin/$p" ]] || { echo "FAIL: $bin/$p is not built"; exit 1; }
    done
}

host_pid_vars=()
host_xvfb=""
sock=""
shell=""

# Runs on every exit: ends what the test started, innermost first, and
# removes the scratch directory.
host_cleanup() {
    local var
    for var in ${host_pid_vars[@]+"${host_pid_vars[@]}"}; do
        [[ -n "${!var:-}" ]] && kill "${!var}" 2>/dev/null
    done
    if [[ -n "$host_xvfb" ]]; then
        kill "$host_xvfb" 2>/dev/null
        wait 2>/dev/null
    fi
    if [[ -n "$sock" ]]; then
        tmux -L "$sock" kill-server 2>/dev/null
        # The pane's shell goes with the server; let it finish before its
        # files go.
        for _ in $(seq 100); do
            [[ -n "$shell" ]] && kill -0 "$shell" 2>/dev/null || break
            sleep 0.05
        done
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
    fi
    [[ -n "${tmp:-}" ]] && rm -rf "$tmp"
    return 0
}

host_begin() {
    tmp="$(mktemp -d)"
    trap host_cleanup EXIT
}

# The variables named hold ids of processes to end on exit (empty: none).
host_end_on_exit() {
    host_pid_vars+=("$@")
}

# Starts Xvfb with one screen of the given geometry (e.g. 1280x1024x24) on a
# display number no other server holds, picked at random so that two test
# runs at once rarely reach for the same one, and exports DISPLAY. The
# server does not reset when its last client leaves: a program started just
# then would find it gone for a moment.
host_start_xvfb() {
    local disp n
    for _ in $(seq 5); do
        disp=""
        for _ in $(seq 50); do
            n=$((90 + RANDOM % 100))
            if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then disp=$n; break; fi
        done
        [[ -n "$disp" ]] || fail "no free X display number"
        Xvfb ":$disp" -screen 0 "$1" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
        host_xvfb=$!
        for _ in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$disp ]] && break
            kill -0 "$host_xvfb" 2>/dev/null || break
            sleep 0.05
        done
        # Another run that took the same number a moment before has the
        # display: ours has ended then, and another number is tried.
        sleep 0.1
        if kill -0 "$host_xvfb" 2>/dev/null && [[ -e /tmp/.X11-unix/X$disp ]]; then
            export DISPLAY=":$disp"
            return 0
        fi
        wait "$host_xvfb" 2>/dev/null
        host_xvfb=""
    done
    fail "Xvfb did not start: $(tail -1 "$tmp/xvfb.log")"
}

# A tmux server of the test's own (socket $sock), killed on exit.
host_start_tmux() {
    sock="mode13-$1-$$"
}
t() { tmux -u -L "$sock" "$@"; }

# A detached session of W x H cells running a plain shell with no display,
# no profile and its home in $tmp; $shell is the shell's process id.
host_shell_pane() {
    t -f /dev/null new-session -d -s "$1" -x "$2" -y "$3" \
        "env -i PATH=\"$PATH\" TERM=screen HOME=\"$tmp\" bash --norc --noprofile" || fail "no tmux session"
    shell="$(t display -p -t "$1" '#{pane_pid}')"
}

# Waits until the command's output is WANT: 200 tries 50 ms apart (10 s), or
# $wait_tries of them.
wait_for() {
    local want="$1" got=""
    shift
    for _ in $(seq "${wait_tries:-200}"); do
        got="$("$@")"
        [[ "$got" == "$want" ]] && return 0
        sleep 0.05
    done
    echo "waited for \"$want\", last saw \"$got\""
    return 1
}

# Prints the id of the first X window called TITLE once it is there, or
# nothing after 10 s.
host_await_window() {
    local id=""
    for _ in $(seq 100); do
        id="$(xdotool search --name "$1" 2>/dev/null | head -1)"
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    printf '%s' "$id"
}

# Waits until FILE is there and not empty, 50 ms apart for 10 s; fails when
# the process PID (the one that writes it) ends first, or after the time.
host_await_file() {
    local file="$1" pid="$2"
    for _ in $(seq 200); do
        [[ -s "$file" ]] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended before it wrote $(basename "$file")"
        sleep 0.05
    done
    fail "no $(basename "$file") after 10 s"
}

# Waits until the process whose id the variable VAR holds has ended, 50 ms
# apart for 5 s (failing after that), reaps it into $status and empties VAR,
# so that the cleanup leaves it be.
host_await_exit() {
    local var="$1"
    for _ in $(seq 100); do kill -0 "${!var}" 2>/dev/null || break; sleep 0.05; done
    kill -0 "${!var}" 2>/dev/null && fail "process ${!var} did not end"
    wait "${!var}"
    status=$?
    printf -v "$var" '%s' ""
}
