#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# fireworks drawn in a terminal (tmux, no display): the frame in half blocks
# and truecolor (or the 256-colour palette), fitted at 4:3 and re-fitted on a
# resize, keys decoded (arrows are not Esc, a lone Esc ends the run), and the
# terminal left as it was after Esc, Ctrl-C and SIGTERM.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need tmux perl

host_begin
host_start_tmux fireworks
fail() {
    echo "FAIL: $*"
    tmux -L "$sock" capture-pane -t "${session:-x}" -p 2>/dev/null | head -40
    exit 1
}

# The pane runs this: a coloured line on the normal screen, the terminal's
# settings, then (once the test has read the pane's modes) the program, then
# its status, the settings again and a plain line.
cat >"$tmp/pane.sh" <<'PANE'
dir="$1"; colorterm="$2"; shift 2
# A program that dies of Ctrl-C takes a script that waits for it along
# (the shell's rule for an interrupted foreground job); this one goes on.
trap : INT
unset DISPLAY WAYLAND_DISPLAY
if [[ -n "$colorterm" ]]; then export COLORTERM="$colorterm"; else unset COLORTERM; fi
printf 'BEFORE \033[31mred\033[0m\n'
stty -g >"$dir/stty.before"
while [[ ! -e "$dir/go" ]]; do sleep 0.05; done
bash -c 'echo $$ >"$0"; exec "$@"' "$dir/pid" "$@"
echo "status=$?"
stty -g >"$dir/stty.after"
printf 'AFTER\n'
exec sleep 600
PANE

modes='#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{keypad_flag} #{wrap_flag} #{insert_flag}'

# The picture's place: "ROWS LEFT" = how many lines hold coloured cells and
# the column where the first coloured cell of each line is (all the same, or
# "mixed").
picture_extent() {
    t capture-pane -t "$session" -e -p | perl -CS -e '
        # The background a cell is drawn in follows the SGR codes, which
        # carry over from one line to the next.
        my ($rows, $bg, %lefts) = (0, 0);
        while (my $line = <STDIN>) {
            # $from: where the current background began (a line may end
            # right after it, its blanks trimmed).
            my ($col, $left, $from) = (0, -1, -1);
            while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gs) {
                if (defined $1) {
                    my @p = split /;/, $1;
                    @p = (0) unless @p;
                    while (@p) {
                        my $c = shift @p;
                        if ($c == 0 || $c == 49) { $bg = 0 if $c == 49 || $c == 0; }
                        elsif ($c == 38 || $c == 48) {
                            my $kind = shift @p;
                            splice(@p, 0, $kind == 2 ? 3 : 1);
                            ($bg, $from) = (1, $col) if $c == 48 && !$bg;
                        }
                    }
                } elsif ($2 ne "\n") {
                    $left = $col if $left < 0 && $bg;
                    $col++;
                }
            }
            $left = $from if $left < 0 && $bg && $from >= 0;
            if ($left >= 0) { $rows++; $lefts{$left} = 1; }
        }
        my @l = keys %lefts;
        print $rows, " ", (@l == 1 ? $l[0] : "mixed"), "\n";'
}

# wait_for gives the pictures up to 20 s.
wait_tries=400
pane_has() { t capture-pane -t "$session" -e -p | grep -c -- "$1" | sed 's/^[1-9][0-9]*$/yes/'; }
alive() { kill -0 "$(cat "$tmp/pid")" 2>/dev/null && echo yes || echo no; }

# Starts the program in a fresh 100 x 30 session and waits for its first frame.
start() {
    session="$1"
    local colorterm="$2"
    shift 2
    rm -f "$tmp/go" "$tmp/pid" "$tmp/stty.before" "$tmp/stty.after"
    t -f /dev/null new-session -d -s "$session" -x 100 -y 30 \
        "bash $tmp/pane.sh $tmp '$colorterm' $*"
    t set-option -t "$session" remain-on-exit on >/dev/null
    wait_for yes pane_has BEFORE || fail "$session: the pane did not start"
    modes_before="$(t display-message -t "$session" -p "$modes")"
    touch "$tmp/go"
    wait_for 1 t display-message -t "$session" -p '#{alternate_on}' ||
        fail "$session: no alternate screen"
    wait_for yes pane_has '▀\|▄' || fail "$session: no half blocks drawn"
}

# After the program has ended: its status, and the pane exactly as before.
check_restored() {
    local want_status="$1"
    wait_for yes pane_has AFTER || fail "$session: the program did not end"
    local screen
    screen="$(t capture-pane -t "$session" -e -p)"
    grep -q "status=$want_status\$" <<<"$screen" ||
        fail "$session: expected status $want_status: $(grep status= <<<"$screen")"
    [[ "$(t display-message -t "$session" -p "$modes")" == "$modes_before" ]] ||
        fail "$session: modes now $(t display-message -t "$session" -p "$modes"), were $modes_before"
    cmp -s "$tmp/stty.before" "$tmp/stty.after" || fail "$session: terminal settings changed"
    grep -q $'^BEFORE \e\\[31mred' <<<"$screen" || fail "$session: the normal screen was lost"
    grep -q '^AFTER$' <<<"$screen" || fail "$session: colours left set after the program"
    grep -q '▀\|▄' <<<"$screen" && fail "$session: picture left on the normal screen"
    return 0
}

# Truecolor: the sparks' colours as 24-bit values, the picture 80 x 30 cells
# centred in 100 columns; still animating; arrows and other extended keys do
# not end it; a resize re-fits it; a lone Esc ends it with the farewell.
start keys truecolor "$bin/fireworks" 5 90 --term
[[ "$(pane_has $'\e\\[38;2;')" == yes ]] || fail "no truecolor foreground"
[[ "$(pane_has $'\e\\[38;5;')" == yes ]] && fail "256-colour codes despite truecolor"
wait_for "30 10" picture_extent || fail "picture not fitted to 100 x 30"
first="$(t capture-pane -t keys -e -p)"
wait_for no bash -c "[[ \"\$(tmux -L $sock capture-pane -t keys -e -p)\" == \"\$1\" ]] && echo yes || echo no" _ "$first" ||
    fail "the picture does not change"
t send-keys -t keys Up Down Left Right Home End PageUp PageDown F1 F5 F12
sleep 0.5
[[ "$(alive)" == yes ]] || fail "an extended key ended the program"
t resize-window -t keys -x 140 -y 40
wait_for "40 16" picture_extent || fail "picture not re-fitted to 140 x 40"
t resize-window -t keys -x 60 -y 40
wait_for "22 0" picture_extent || fail "picture not re-fitted to 60 x 40"
t send-keys -t keys Escape
check_restored 0
grep -q "Thanks for using the program!" <<<"$(t capture-pane -t keys -p)" || fail "no farewell line"

# With no display the terminal is the default; without truecolor the
# colours are the nearest of the 256-colour palette.
start palette "" "$bin/fireworks" 5 90
[[ "$(pane_has $'\e\\[38;5;')" == yes ]] || fail "no 256-colour foreground"
[[ "$(pane_has $'\e\\[[34]8;2;')" == yes ]] && fail "truecolor codes without COLORTERM"

# Ctrl-C acts as Esc: the program ends normally.
t send-keys -t palette C-c
check_restored 0
grep -q "Thanks for using the program!" <<<"$(t capture-pane -t palette -p)" || fail "Ctrl-C: no farewell"

# A second Ctrl-C ends it at once. The machine runs at a 25th of its speed:
# the first Ctrl-C comes during the counts line's half-second wait, so the
# Esc it makes is read at the first step of the picture and the pass goes on
# for four more steps; the second comes while they are drawn.
rm -f "$tmp/go" "$tmp/pid" "$tmp/stty.before" "$tmp/stty.after"
t -f /dev/null new-session -d -s twice -x 100 -y 30 \
    "bash $tmp/pane.sh $tmp truecolor $bin/fireworks 5 90 --term --speed=0.04"
session=twice
wait_for yes pane_has BEFORE || fail "twice: the pane did not start"
modes_before="$(t display-message -t twice -p "$modes")"
touch "$tmp/go"
wait_for yes pane_has "Fireworks: 5" || fail "twice: no counts line"
t send-keys -t twice C-c
wait_for 1 t display-message -t twice -p '#{alternate_on}' || fail "twice: no alternate screen"
t send-keys -t twice C-c
check_restored 130

# SIGTERM ends it at once, the terminal restored all the same.
start term truecolor "$bin/fireworks" 5 90 --term
kill -TERM "$(cat "$tmp/pid")"
check_restored 143

# No display and no terminal: one line saying so, status 3.
for opt in "" --term; do
    env -u DISPLAY -u WAYLAND_DISPLAY "$bin/fireworks" $opt >"$tmp/out" 2>"$tmp/err" </dev/null
    status=$?
    [[ $status -eq 3 ]] || fail "no terminal ($opt): status $status"
    [[ "$(wc -l <"$tmp/err")" -eq 1 ]] || fail "no terminal ($opt): $(cat "$tmp/err")"
done
grep -q "cannot draw in the terminal" "$tmp/err" || fail "--term without a terminal: $(cat "$tmp/err")"

echo "PASS"
