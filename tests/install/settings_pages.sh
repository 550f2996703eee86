#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screen saver's settings pages (dist/xscreensaver/*.xml): valid against
# the format's structure (tests/install/screensaver.dtd, which the screen
# saver's own installed pages must pass too, so that it says what the
# format is), one page a program named as the installed hack, its controls
# those of the program's arguments.txt (names, labels, ranges, defaults,
# choices, switches) with "Show frame rate" on every page and, on a page of a
# program without arguments, what the machine varies for it (speed, fit); and
# every command line a page can make runs its program: each argument at its
# lowest and highest, each choice of a list.
set -u
bin="$1"
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../support/host.sh" || exit 1
host_need xmllint
root="$(cd "$here/../.." && pwd)"
pages="$root/dist/xscreensaver"
dtd="$here/screensaver.dtd"
fail() { echo "FAIL: $*"; exit 1; }

host_begin
xmllint --noout --dtdvalid "$dtd" "$pages"/*.xml || fail "our pages do not validate"
shipped=(/usr/share/xscreensaver/config/*.xml)
if [[ -e "${shipped[0]}" ]]; then
    xmllint --noout --dtdvalid "$dtd" "${shipped[@]}" 2>"$tmp/dtd.err" ||
        fail "the structure is not the screen saver's: $(head -3 "$tmp/dtd.err")"
    echo "the screen saver's ${#shipped[@]} installed pages validate too"
else
    echo "no screen saver pages installed to check the structure against"
fi

programs=(worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
[[ $(ls "$pages"/*.xml | wc -l) -eq ${#programs[@]} ]] || fail "not one page a program"

x() { xmllint --xpath "$1" "$page"; }

# run PROGRAM WORDS...: the program with the words a page made, headless.
# The page's fixed words (<command arg>) come first, as the screen saver
# puts them.
run() {
    local p="$1" i w commands=()
    shift
    for i in $(seq "$(x 'count(//command)')"); do
        read -ra w <<<"$(x "string((//command)[$i]/@arg)")"
        commands+=("${w[@]}")
    done
    "$bin/$p" ${commands[@]+"${commands[@]}"} "$@" --headless --input="t300 key Esc" --out="$tmp/out" >"$tmp/stdout" 2>"$tmp/stderr" </dev/null
    local status=$?
    [[ $status -eq 0 ]] || fail "$p $* ended with status $status: $(cat "$tmp/stderr")"
}

# attr XPATH: the value of the attribute, or "<none>" where there is none.
attr() { x "concat(substring('<none>', 1, 6 * not($1)), $1)"; }

# controls_of_arguments PROGRAM: what the page must offer for the program's
# arguments.txt, one control a line as controls_of_page prints them: a
# number as a slider, a number with choices as a list whose every option
# says what it sets ("LABEL: CHOICE", the default's without words), a switch
# as a check box (not the one that prints the usage).
controls_of_arguments() {
    local file="$root/$1/arguments.txt"
    [[ -f "$file" ]] || return 0
    awk '
    /^#/ || NF == 0 { next }
    $2 == "switch" {
        label = $0; sub(/^[^ ]+ +switch +[^ ]+ +/, "", label)
        if ($1 != "help") switches = switches "boolean " $1 " | " label " | " $3 "\n"
        next
    }
    $1 ~ /\./ {
        split($1, nv, "."); label = $0; sub(/^[^ ]+ +/, "", label)
        choice[nv[1]] = choice[nv[1]] "; " nv[2] "=" label
        next
    }
    { order[++n] = $1; line[$1] = $0 }
    END {
        for (i = 1; i <= n; i++) {
            split(line[order[i]], f, " "); label = line[order[i]]
            sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +/, "", label)
            if (order[i] in choice) {
                out = "select " f[1]
                m = split(substr(choice[order[i]], 3), c, "; ")
                for (j = 1; j <= m; j++) {
                    split(c[j], kv, "=")
                    out = out " | " label ": " substr(c[j], length(kv[1]) + 2) " = " \
                          (kv[1] == f[2] ? "<none>" : "--arg-" f[1] " " kv[1])
                }
                print out
            } else {
                print "number " f[1] " | " label " | --arg-" f[1] " % | " f[3] ".." f[4] " | " f[2]
            }
        }
        printf "%s", switches
    }' "$file"
}
# controls_of_page: the page's controls in the same form, in its order.
controls_of_page() {
    local i j kind id out
    for i in $(seq "$(x 'count(/screensaver/*[not(self::_description)])')"); do
        kind="$(x "name(/screensaver/*[$i])")"
        id="$(x "string(/screensaver/*[$i]/@id)")"
        case "$kind" in
            number)
                echo "number $id | $(attr "/screensaver/*[$i]/@_label") | $(attr "/screensaver/*[$i]/@arg") |" \
                    "$(attr "/screensaver/*[$i]/@low")..$(attr "/screensaver/*[$i]/@high") |" \
                    "$(attr "/screensaver/*[$i]/@default")" ;;
            boolean)
                echo "boolean $id | $(attr "/screensaver/*[$i]/@_label") | $(attr "/screensaver/*[$i]/@arg-set")" ;;
            select)
                out="select $id"
                for j in $(seq "$(x "count(/screensaver/*[$i]/option)")"); do
                    out+=" | $(attr "/screensaver/*[$i]/option[$j]/@_label") = $(attr "/screensaver/*[$i]/option[$j]/@arg-set")"
                done
                echo "$out" ;;
            command) ;;  # the fixed words every command line of the page starts with
            *) echo "$kind $id" ;;
        esac
    done
}
frame_rate="boolean showfps | Show frame rate | --fps"
machine_controls=("number speed | Speed of the machine | --speed=% | 0.25..4.0 | 1.0"
    "select fit | The picture at 4:3, its rows even = <none> | The picture in whole multiples = --fit=integer | The picture stretched over the screen = --fit=stretch")

for p in "${programs[@]}"; do
    page="$pages/mode13-$p.xml"
    [[ -f "$page" ]] || fail "no page for $p"
    [[ "$(x 'string(/screensaver/@name)')" == "mode13-$p" ]] || fail "$page names another program"
    controls_of_arguments "$p" >"$tmp/want"
    [[ -s "$tmp/want" ]] || printf '%s\n' "${machine_controls[@]}" >"$tmp/want"
    echo "$frame_rate" >>"$tmp/want"
    controls_of_page >"$tmp/got"
    diff "$tmp/want" "$tmp/got" >"$tmp/diff" || fail "$p: the page is not its arguments.txt (< wanted, > on the page):
$(cat "$tmp/diff")"
    # The words of every number at one end (low or high), every switch set,
    # and the last choice of every list; then each choice alone.
    for end in low high; do
        words=()
        for i in $(seq "$(x 'count(//number)')"); do
            arg="$(x "string((//number)[$i]/@arg)")"
            value="$(x "string((//number)[$i]/@$end)")"
            [[ "$arg" == *%* ]] || fail "$p: number $i has no % in \"$arg\""
            read -ra w <<<"${arg//%/$value}"
            words+=("${w[@]}")
        done
        for i in $(seq "$(x 'count(//boolean)')"); do
            read -ra w <<<"$(x "string((//boolean)[$i]/@arg-set)")"
            words+=(${w[@]+"${w[@]}"})
        done
        for i in $(seq "$(x 'count(//select)')"); do
            read -ra w <<<"$(x "string((//select)[$i]/option[last()]/@arg-set)")"
            words+=(${w[@]+"${w[@]}"})
        done
        run "$p" ${words[@]+"${words[@]}"}
        case "$p-$end" in
            fireworks-high) grep -q "Fireworks: 5 / Particles: 90" "$tmp/stdout" || fail "fireworks: $(cat "$tmp/stdout")" ;;
            fireworks-low) grep -q "Fireworks: 1 / Particles: 1" "$tmp/stdout" || fail "fireworks: $(cat "$tmp/stdout")" ;;
            snow-high) grep -q "Snw2500 Ptn4" "$tmp/stdout" || fail "snow: $(cat "$tmp/stdout")" ;;
        esac
    done
    for i in $(seq "$(x 'count(//option)')"); do
        read -ra w <<<"$(x "string((//option)[$i]/@arg-set)")"
        run "$p" ${w[@]+"${w[@]}"}
        [[ $p == snow ]] && { grep -q "Ptn$((i - 1))" "$tmp/stdout" || fail "snow choice $i: $(cat "$tmp/stdout")"; }
    done
    echo "$p: $(x 'count(//number)') numbers, $(x 'count(//boolean)') switches, $(x 'count(//option)') choices run"
done
echo PASS
