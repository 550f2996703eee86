# SPDX-License-Identifier: MIT
# The real screen saver for the install tests: source it after host.sh and
# host_begin. It runs as an unprivileged user (nobody, when the test runs as
# root, since the screen saver runs no hack for root) with the test's own
# HOME; the test defines fail().
#
#   saver_user                 set $user and $as_user (skip without nobody)
#   run_as COMMAND...          the command as that user, HOME=$home, on $DISPLAY,
#                              PATH=$saver_path (default /usr/bin:/bin)
#   start_saver COMMAND...     start the daemon through COMMAND (run_as, or a
#                              wrapper of it) and wait until it answers
#   saver_exit                 tell the daemon to end, then end it; set as the
#                              EXIT trap with the host's clean-up by saver_user
#   saver_hack PATTERN         the pid of the user's process whose command
#                              line starts with PATTERN, once there (empty
#                              after 20 s: the screen saver takes seconds to
#                              start a hack, more on a busy machine)

saver=""
as_user=()
saver_path="/usr/bin:/bin"

saver_user() {
    user="$(id -un)"
    if [[ $(id -u) -eq 0 ]]; then
        host_need setpriv
        id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run the screen saver as"; exit 77; }
        user=nobody
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    trap 'saver_exit; host_cleanup' EXIT
    chmod 755 "$tmp"
}

run_as() {
    ${as_user[@]+"${as_user[@]}"} env -i HOME="$home" DISPLAY="$DISPLAY" \
        PATH="$saver_path" SDL_AUDIODRIVER=dummy "$@"
}

start_saver() {
    "$@" >"$tmp/saver.log" 2>&1 </dev/null &
    saver=$!
    for _ in $(seq 100); do
        run_as xscreensaver-command -version >/dev/null 2>&1 && return 0
        kill -0 "$saver" 2>/dev/null || fail "the screen saver ended"
        sleep 0.1
    done
    fail "the screen saver did not answer"
}

saver_exit() {
    if [[ -n "$saver" ]]; then
        run_as xscreensaver-command -exit >/dev/null 2>&1
        for _ in $(seq 50); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
        kill "$saver" 2>/dev/null
        wait "$saver" 2>/dev/null
        saver=""
    fi
}

saver_hack() {
    local pid=""
    for _ in $(seq 200); do
        pid="$(pgrep -u "$user" -f "^$1" | head -1)"
        [[ -n "$pid" ]] && break
        sleep 0.1
    done
    printf '%s' "$pid"
}
