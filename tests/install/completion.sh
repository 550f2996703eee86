#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed completions in the real shells: bash (readline in a tmux
# pane, Tab twice), zsh (its completion system in a pseudo-terminal, what
# it adds recorded) and fish (complete -C). Each line of the table is typed
# into each shell, which must offer every word of the line's list and none
# of its words after "!": the programs, the launcher's and the machine's
# options, every choice of --fit=, --present=, --term-picture= and
# --audio-in=, the sources that --audio-in=list names (a private sound
# server's), directories for --out=.
set -u
bin="$1"
build="$(cd "$bin/.." && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../support/host.sh" || exit 1
source "$here/../support/pulse.sh" || exit 1
host_need cmake
fail() { echo "FAIL: $*"; exit 1; }

host_begin
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/log" 2>&1 || fail "cmake --install: $(tail -5 "$tmp/log")"
export PATH="$prefix/bin:$PATH"
mkdir -p "$tmp/work/shots" "$tmp/work/songs"
cd "$tmp/work" || fail "no scratch directory"

# The sources come from a private sound server, where there is one.
sources="default"
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null && pulse_start >/dev/null 2>&1; then
    sources="default sink.monitor mic @DEFAULT_MONITOR@"
else
    echo "no private sound server: --audio-in= offers the fixed choices only"
fi

# LINE | WORDS OFFERED [! WORDS NOT OFFERED]
cases=(
    "mode13 fi|fireworks"
    "mode13 |worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide"
    "mode13 --|--cycle --add-to-screensaver --version --help ! --fit"
    "mode13 snow --ke|--keys"
    "mode13 snow --|--fit --present --term-picture --audio-in --speed --window-id --headless ! --cycle"
    "mode13 snow --fit=|fit integer stretch ! renderer"
    "mode13 snow --fit=in|integer ! stretch"
    "mode13 worms --present=|auto surface renderer"
    "mode13 crosswarp --term-picture=|kitty sixel sextants quadrants halfblocks"
    "mode13 glowbugs --audio-in=|silence list sine: $sources"
    "mode13 fireworks --out=s|shots songs"
    "mode13 --cycle=1 --ful|--fullscreen"
)
# offered WORDS FILE: whether every word is in FILE's text as a word of its
# own (the part after the last "=" of an option counts too; an option may
# have its "=", a directory its "/").
offered() {
    local w
    for w in $1; do
        grep -qE -- "(^|[[:space:]=])$(printf '%s' "$w" | sed 's/[.[\*^$/]/\\&/g')[/=]?([[:space:]]|$)" "$2" || return 1
    done
}
# absent WORDS FILE
absent() {
    local w
    for w in $1; do
        grep -qE -- "(^|[[:space:]=])$w=?([[:space:]]|$)" "$2" && return 1
    done
    return 0
}
# check SHELL LINE FILE: the table's verdict on what the shell offered.
check() {
    local want="${2#*|}" yes no
    yes="${want%%!*}"
    no=""
    [[ "$want" == *!* ]] && no="${want#*!}"
    offered "$yes" "$3" || fail "$1: \"${2%%|*}\" does not offer all of: $yes
$(cat "$3")"
    absent "$no" "$3" || fail "$1: \"${2%%|*}\" offers one of: $no
$(cat "$3")"
}

# fish: complete -C lists the candidates, each with its description.
if command -v fish >/dev/null; then
    for c in "${cases[@]}"; do
        fish --no-config -c "set fish_complete_path $prefix/share/fish/vendor_completions.d \$fish_complete_path; complete -C '${c%%|*}'" \
            2>&1 | cut -f1 >"$tmp/offered"
        check fish "$c" "$tmp/offered"
    done
    echo "fish: ${#cases[@]} lines complete"
else
    echo "fish is not installed: its completion is not tried"
fi

# zsh: the completion system in a pseudo-terminal, compadd recording what
# it adds.
if command -v zsh >/dev/null; then
    for c in "${cases[@]}"; do
        zsh -f "$here/zsh_offers.zsh" "$prefix/share/zsh/vendor-completions" "${c%%|*}" >"$tmp/offered" 2>&1
        check zsh "$c" "$tmp/offered"
    done
    echo "zsh: ${#cases[@]} lines complete"
else
    echo "zsh is not installed: its completion is not tried"
fi

# bash: readline in a tmux pane, the completion loaded as bash-completion
# loads it; Tab twice lists the candidates (or completes the only one).
if command -v tmux >/dev/null; then
    host_start_tmux completion
    t -f /dev/null new-session -d -s c -x 200 -y 50 \
        "env -i PATH=\"$PATH\" TERM=screen HOME=\"$tmp\" PULSE_SERVER=\"${PULSE_SERVER:-}\" bash --norc --noprofile" ||
        fail "no tmux session"
    shell="$(t display -p -t c '#{pane_pid}')"
    t send-keys -t c "PS1='$ '; bind 'set bell-style none'; source $prefix/share/bash-completion/completions/mode13; clear" Enter
    for c in "${cases[@]}"; do
        t send-keys -t c C-e C-u "clear" Enter
        wait_for '$' sh -c "tmux -L $sock capture-pane -p -t c | head -1 | tr -d ' '" >/dev/null ||
            fail "bash: the pane is not clear"
        t send-keys -t c -l "${c%%|*}"
        # The line as typed, before the completion answers (which may take
        # a while: --audio-in= asks the sound server for its sources).
        # (The pane keeps no blanks at a line's end.)
        line="${c%%|*}"
        line="${line%"${line##*[! ]}"}"
        typed=""
        for _ in $(seq 200); do
            typed="$(t capture-pane -p -t c)"
            [[ "$typed" == *"$line"* ]] && break
            sleep 0.05
        done
        t send-keys -t c Tab Tab
        # Until the pane has changed from the typed line and then stays as
        # it is for a few looks.
        last="" still=0
        for _ in $(seq 200); do
            sleep 0.05
            now="$(t capture-pane -p -t c)"
            if [[ "$now" == "$last" && "$now" != "$typed" ]]; then
                still=$((still + 1))
                ((still >= 4)) && break
            else
                still=0
            fi
            last="$now"
        done
        printf '%s\n' "$now" | sed 's/^\$ //' >"$tmp/offered"
        check bash "$c" "$tmp/offered"
    done
    t send-keys -t c C-e C-u "exit" Enter
    echo "bash: ${#cases[@]} lines complete"
else
    echo "tmux is not installed: the bash completion is not tried"
fi
echo PASS
