#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The terminal's kinds of picture in tmux, which passes no graphics: asked
# what it can show, it answers without sixel or kitty graphics, and the
# picture comes in quadrants, soon and with no answer left on the screen;
# --term-picture forces sextants or half blocks; an unknown kind is refused.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux perl
host_need_built crosswarp

host_begin
host_start_tmux kinds
fail() {
    echo "FAIL: $*"
    t capture-pane -t "${session:-x}" -p 2>/dev/null | head -40
    exit 1
}

# Characters of the pane that are none of the kind's glyphs (blanks aside).
others() {
    t capture-pane -t "$session" -p | perl -CS -Mutf8 -ne "s/[ $1]//g; chomp; print" | head -c 200
}
# "yes" when the pane shows any character of the class.
has() {
    t capture-pane -t "$session" -p | perl -CS -Mutf8 -ne "\$n++ if /[$1]/; END { print \$n ? 'yes' : 'no' }"
}

quadrants='▘▝▀▖▌▞▛▗▚▐▜▄▙▟█'
halves='▀▄█'

start() {
    session="$1"
    shift
    t -f /dev/null new-session -d -s "$session" -x 120 -y 40 \
        "env -u DISPLAY -u WAYLAND_DISPLAY TERM=screen COLORTERM=truecolor $* --term; sleep 600"
}

# No option: quadrants, within a second of the start (the answers come from
# tmux at once; a terminal that never answers costs 200 ms), and nothing but
# glyphs on the screen.
start auto "$bin/crosswarp"
wait_tries=20 wait_for yes has '▘▝▖▗▚▞▛▜▙▟' || fail "no quadrants within a second"
sleep 0.5
[[ -z "$(others "$quadrants")" ]] || fail "not quadrants alone: $(others "$quadrants")"

# Forced sextants: the legacy-computing block.
start sextants "$bin/crosswarp" --term-picture=sextants
wait_for yes has '🬀-🬻' || fail "no sextants"
[[ -z "$(others "🬀-🬻$quadrants")" ]] || fail "not sextants alone: $(others "🬀-🬻$quadrants")"

# Forced half blocks: today's picture.
start halves "$bin/crosswarp" --term-picture=halfblocks
wait_for yes has '▀▄' || fail "no half blocks"
sleep 0.5
[[ -z "$(others "$halves")" ]] || fail "not half blocks alone: $(others "$halves")"

# An unknown kind: one line naming the option, a failing status.
env -u DISPLAY "$bin/crosswarp" --term --term-picture=ascii >"$tmp/out" 2>"$tmp/err" </dev/null
status=$?
[[ $status -ne 0 ]] || fail "--term-picture=ascii accepted"
grep -q -- "--term-picture" "$tmp/err" || fail "no word of the option: $(cat "$tmp/err")"

echo "PASS"
