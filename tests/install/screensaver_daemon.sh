#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed suite in the real screen saver: Debian's xscreensaver daemon
# under Xvfb, run as an unprivileged user (nobody, when the test runs as
# root) with a throw-away HOME whose ~/.xscreensaver lists mode13-fireworks
# with the command line its settings page (mode13-fireworks.xml) makes with
# both sliders at their top, activated by xscreensaver-command: the hack runs
# as that user and fireworks draw on the screen. Run as root, the screen
# saver launches no hack at all, which the README warns of; checked too.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need cmake Xvfb xscreensaver xscreensaver-command xmllint pgrep import convert
fail() {
    echo "FAIL: $*"
    tail -15 "$tmp/saver.log" 2>/dev/null
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/saver.bash" || exit 1

host_begin
saver_user

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "cmake --install failed"
page="$prefix/share/xscreensaver/config/mode13-fireworks.xml"
[[ -f "$page" ]] || fail "no settings page installed"

# The command line the page makes: its program, each number at its top.
x() { xmllint --xpath "$1" "$page"; }
command="$(x 'string(/screensaver/@name)')"
for i in $(seq "$(x 'count(//number)')"); do
    arg="$(x "string((//number)[$i]/@arg)")"
    command+=" ${arg//%/$(x "string((//number)[$i]/@high)")}"
done
[[ "$command" == "mode13-fireworks --arg-fireworks 5 --arg-sparks 90" ]] ||
    fail "the page makes \"$command\""

home="$tmp/home"
mkdir "$home"
cat >"$home/.xscreensaver" <<SETTINGS
timeout:	0:30:00
lock:		False
mode:		one
selected:	0
splash:		False
fade:		False
unfade:		False
programs:	"mode13 fireworks" $command \\n
SETTINGS
[[ -n "${as_user[*]}" ]] && chown -R nobody "$home"

host_start_xvfb 800x600x24

# The installed hacks on PATH, as a packaged install has them in the screen
# saver's own hack directory.
saver_path="$prefix/libexec/xscreensaver:/usr/bin:/bin"

start_saver run_as xscreensaver -no-splash -verbose
run_as xscreensaver-command -activate >/dev/null 2>&1 || fail "xscreensaver-command -activate failed"
hack="$(saver_hack "$command")"
[[ -n "$hack" ]] || fail "the screen saver did not start $command"
grep -q "forked \"$command\"" "$tmp/saver.log" || fail "the screen saver's log does not show the hack"

lit=0
for _ in $(seq 50); do
    sleep 0.2
    kill -0 "$hack" 2>/dev/null || fail "mode13-fireworks ended"
    import -window root "$tmp/shot.png" 2>/dev/null || continue
    lit="$(convert "$tmp/shot.png" -colorspace gray -threshold 10% -format '%[fx:mean*w*h]' info:)"
    awk "BEGIN { exit !($lit > 500) }" && break
done
awk "BEGIN { exit !($lit > 500) }" || fail "no fireworks on the screen ($lit lit pixels)"
[[ -n "${MODE13_KEEP_SHOT:-}" ]] && cp "$tmp/shot.png" "$MODE13_KEEP_SHOT"
echo "as $user: the screen saver runs \"$command\" (pid $hack): $lit lit pixels"

saver_exit
# The daemon may take a few seconds to send its SIGTERM when it is told to
# exit; the hack then finishes its files and dies of it.
for _ in $(seq 150); do kill -0 "$hack" 2>/dev/null || break; sleep 0.1; done
kill -0 "$hack" 2>/dev/null && fail "the hack outlived the screen saver"

# As root: the screen saver says it launches no hack, and none runs.
if [[ $(id -u) -eq 0 ]]; then
    as_user=()
    user=root
    chown -R root "$home"
    start_saver run_as xscreensaver -no-splash -verbose
    run_as xscreensaver-command -activate >/dev/null 2>&1
    for _ in $(seq 50); do
        grep -q "running as root: not launching hacks" "$tmp/saver.log" && break
        sleep 0.1
    done
    grep -q "running as root: not launching hacks" "$tmp/saver.log" ||
        fail "as root, the screen saver did not refuse the hack"
    [[ -z "$(pgrep -u root -f "^$command")" ]] || fail "as root, a hack runs"
    echo "as root: \"running as root: not launching hacks\""
fi
echo PASS
