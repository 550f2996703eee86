#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Real pixels in real terminals under Xvfb: xterm as a VT340 (sixel) and
# kitty (its graphics protocol, on software OpenGL). Each runs voidglide and
# snow with no --term-picture: the kind is found from the terminal's
# answers. The terminal window's screenshot must hold the frame the program
# snapshotted, every pixel of it at a whole scale N, 320N x 240N (4:3);
# after the program ends the picture is gone. Then: in kitty, snow 2500 and
# crosswarp, every frame changing, screenshotted 30 times while they run:
# the picture is in every screenshot, and it moves; in xterm with an outline
# font, 120 x 45 cells (1320 x 1035 pixels), the picture kept within the
# largest image xterm draws (1000 x 1000).
#
# MODE13_KEEP_SHOTS=DIR keeps the screenshots.
set -u
bin="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../support/host.sh" || exit 1
host_need Xvfb import convert perl xdotool
host_need_built voidglide snow

host_begin
term_pid=""
host_end_on_exit term_pid
fail() {
    echo "FAIL: $*"
    cat "$tmp/err" 2>/dev/null
    exit 1
}

host_start_xvfb 1600x1200x24

# The terminals' background: a colour the frames do not hold, so the
# picture is the box of pixels of any other colour.
bg="#ff00ff"

# Runs the command line in the terminal ($1: xterm or kitty), its window
# titled mode13-graphics; $wid is the window, $prog_pid the program.
start_in() {
    local which="$1"
    shift
    rm -f "$tmp/pid" "$tmp/err"
    # The shell stays after the program, keeping the window to look at.
    local cmd="unset DISPLAY; bash -c 'echo \$\$ >$tmp/pid; exec \"\$@\"' _ $* --term --out=$tmp/out 2>$tmp/err; sleep 600"
    if [[ $which == xterm ]]; then
        # A VT340, as a user starts it for sixel graphics.
        xterm -ti vt340 \
            -bg "$bg" -fg white "${xterm_opts[@]}" \
            -T mode13-graphics -e bash -c "$cmd" >"$tmp/term.log" 2>&1 &
    else
        LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o "background=$bg" \
            -o initial_window_width=1000 -o initial_window_height=760 \
            -o remember_window_size=no --title mode13-graphics bash -c "$cmd" \
            >"$tmp/term.log" 2>&1 &
    fi
    term_pid=$!
    wid=""
    for _ in $(seq 200); do
        [[ -s "$tmp/pid" ]] && wid="$(xdotool search --name mode13-graphics 2>/dev/null | head -1)"
        [[ -n "$wid" ]] && break
        sleep 0.05
    done
    [[ -n "$wid" ]] || fail "$which: no window ($(cat "$tmp/term.log"))"
    prog_pid="$(cat "$tmp/pid")"
}

# The picture in the screenshot against snapshots (the newest first): every
# row of it must be that row of one of them, pixel for pixel (a terminal
# stopped in the middle of a frame shows the rows it has of the new one).
# Prints "N X Y K" (scale, place, how many snapshots it took) when so, else
# what is wrong.
compare() {
    local shot="$1"
    shift
    convert "$shot" -depth 8 "rgb:$tmp/shot.rgb"
    local size
    size="$(identify -format '%w %h' "$shot")"
    perl -e '
        my ($rgb, $w, $h, $bg, @vgas) = @ARGV;
        local $/;
        open my $f, "<:raw", $rgb or die; my $s = <$f>; close $f;
        my @frames;
        for my $file (@vgas) {
            open my $g, "<:raw", $file or die; my $v = <$g>; close $g;
            my @dac = unpack("C768", substr($v, 64000, 768));
            # The 8-bit colour of each pixel.
            my @rgb = map { my $d = $dac[$_]; ($d << 2) | ($d >> 4) } 0 .. 767;
            push @frames, [$v, \@rgb];
        }
        my @bgc = map { hex } ($bg =~ /#(..)(..)(..)/);
        # The box of pixels not in the background colour.
        my ($x0, $y0, $x1, $y1) = ($w, $h, -1, -1);
        for my $y (0 .. $h - 1) {
            for my $x (0 .. $w - 1) {
                my ($r, $gg, $b) = unpack("C3", substr($s, ($y * $w + $x) * 3, 3));
                next if $r == $bgc[0] && $gg == $bgc[1] && $b == $bgc[2];
                $x0 = $x if $x < $x0; $x1 = $x if $x > $x1;
                $y0 = $y if $y < $y0; $y1 = $y if $y > $y1;
            }
        }
        my ($pw, $ph) = ($x1 - $x0 + 1, $y1 - $y0 + 1);
        if ($pw % 320 || $ph != $pw * 3 / 4) { print "picture ${pw}x$ph at $x0,$y0: not 320N x 240N\n"; exit; }
        my $n = $pw / 320;
        # Row y of the picture is row y of frame k: every pixel within 3 of
        # 255 (sixel colours travel in percent).
        my $row_is = sub {
            my ($y, $k) = @_;
            my ($v, $c) = @{$frames[$k]};
            my $sy = int(int($y / $n) * 200 / 240);
            for my $x (0 .. $pw - 1) {
                my $i = ord(substr($v, $sy * 320 + int($x / $n), 1));
                my @got = unpack("C3", substr($s, (($y0 + $y) * $w + $x0 + $x) * 3, 3));
                for my $ch (0 .. 2) {
                    return "pixel $x,$y is @got, the frame has @$c[$i * 3 .. $i * 3 + 2] (index $i)"
                        if abs($got[$ch] - $c->[$i * 3 + $ch]) > 3;
                }
            }
            return "";
        };
        my (%used, $k);
        $k = 0;
        for my $y (0 .. $ph - 1) {
            my $why = $row_is->($y, $k);
            if ($why ne "") {
                my $found = -1;
                for my $j (0 .. $#frames) { if ($j != $k && $row_is->($y, $j) eq "") { $found = $j; last; } }
                if ($found < 0) { print "row $y is none of the frames; in the newest: $why\n"; exit; }
                $k = $found;
            }
            $used{$k} = 1;
        }
        print "$n $x0 $y0 ", scalar(keys %used), "\n";
    ' "$tmp/shot.rgb" $size "$bg" "$@"
}

# Waits for the snapshot, gives the terminal a moment to show the frame,
# and screenshots the window.
shoot() {
    local name="$1" snap="$2"
    for _ in $(seq 300); do [[ -s "$tmp/out/snap-$snap.vga" ]] && break; sleep 0.05; done
    [[ -s "$tmp/out/snap-$snap.vga" ]] || fail "$name: no snapshot $snap ($(cat "$tmp/err"))"
    sleep 1.5
    import -window "$wid" "$tmp/$name.png" || fail "$name: no screenshot"
    [[ -n "${MODE13_KEEP_SHOTS:-}" ]] && cp "$tmp/$name.png" "$MODE13_KEEP_SHOTS/"
    return 0
}

check_picture() {
    local name="$1" snap="$2" got
    got="$(compare "$tmp/$name.png" "$tmp/out/snap-$snap.vga")"
    [[ "$got" =~ ^[1-9][0-9]*\ [0-9]+\ [0-9]+\ 1$ ]] || fail "$name: $got"
    echo "$name: the frame at scale ${got%% *}, every pixel"
}

# After the program: nothing of the picture is left (the scene's black is
# gone from where it was).
check_gone() {
    local name="$1"
    for _ in $(seq 100); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$prog_pid" 2>/dev/null && fail "$name: the program did not end"
    sleep 0.5
    import -window "$wid" "$tmp/$name-after.png" || fail "$name: no screenshot after"
    [[ -n "${MODE13_KEEP_SHOTS:-}" ]] && cp "$tmp/$name-after.png" "$MODE13_KEEP_SHOTS/"
    local black
    black="$(convert "$tmp/$name-after.png" -fill white +opaque black -fill black -opaque black \
        -negate -format '%[fx:mean*w*h]' info:)"
    awk "BEGIN { exit !($black < 20000) }" || fail "$name: $black black pixels after the end"
}

xterm_opts=(-geometry 120x50)

# The program ended by SIGTERM, its picture gone, the terminal closed.
end_run() {
    kill "$prog_pid" 2>/dev/null
    check_gone "$1"
    close_terminal
}

# The terminal's window closed.
close_terminal() {
    kill "$term_pid" 2>/dev/null
    wait "$term_pid" 2>/dev/null
    term_pid=""
}

# The box of pixels not in the background colour in a screenshot: "W H".
picture_box() {
    convert "$1" -bordercolor "$bg" -border 1 -trim -format '%w %h' info: 2>/dev/null
}

have_xterm=0 have_kitty=0
command -v xterm >/dev/null && have_xterm=1
command -v kitty >/dev/null && have_kitty=1
((have_xterm + have_kitty > 0)) || { echo "SKIP: neither xterm nor kitty is installed"; exit 77; }

for which in xterm kitty; do
    if [[ $which == xterm && $have_xterm == 0 ]] || [[ $which == kitty && $have_kitty == 0 ]]; then
        echo "skipped: $which is not installed"
        continue
    fi
    mkdir -p "$tmp/out"
    rm -f "$tmp/out"/*
    # voidglide, its flight stopped at once: the stars stand still.
    start_in "$which" "$bin/voidglide" "'--input=p1 key -'" --snap=t1500 --speed=2
    shoot "$which-voidglide" t1500
    check_picture "$which-voidglide" t1500
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --window "$wid" Escape 2>/dev/null
    xdotool key Escape
    check_gone "$which-voidglide"
    close_terminal

    # snow, one flake on the four shelves, never quite still: snapshots every
    # 5 ms (a refresh is 14.3 ms) from 5 s on, the program stopped once it
    # has passed 6.3 s, and every row of the picture must be that of one of
    # the snapshots taken so far, exactly (a loaded machine may stop it with
    # a frame half sent, or show an older one: frames are dropped while the
    # terminal is behind). Ended by SIGTERM.
    rm -f "$tmp/out"/*
    snaps=""
    for t in $(seq 5000 5 7000); do snaps+="${snaps:+,}t$t"; done
    start_in "$which" "$bin/snow" 1 2 --snap="$snaps" --speed=2
    for _ in $(seq 300); do [[ -s "$tmp/out/snap-t6300.png" ]] && break; sleep 0.02; done
    kill -STOP "$prog_pid"
    shoot "$which-snow" t6300
    vgas=()
    for t in $(seq 7000 -5 5000); do
        [[ -s "$tmp/out/snap-t$t.png" ]] && vgas+=("$tmp/out/snap-t$t.vga")
    done
    got="$(compare "$tmp/$which-snow.png" "${vgas[@]}")"
    [[ "$got" =~ ^[1-9][0-9]*\ [0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "$which-snow: $got"
    read -r n _ _ used <<<"$got"
    echo "$which-snow: every row that of one of the frames ($used of them), at scale $n"
    kill -TERM "$prog_pid"
    kill -CONT "$prog_pid"
    check_gone "$which-snow"
    close_terminal
done

# kitty, frames that change all the time (snow 2500, crosswarp): 30
# screenshots while they run, the picture (a 4:3 box at a whole scale) in
# each of them, and not the same picture in all.
if ((have_kitty)); then
    for run in "snow 2500" "crosswarp"; do
        read -r -a words <<<"$run"
        rm -rf "$tmp/out"
        mkdir -p "$tmp/out"
        start_in kitty "$bin/${words[0]}" "${words[@]:1}" --snap=t1000
        for _ in $(seq 300); do [[ -s "$tmp/out/snap-t1000.vga" ]] && break; sleep 0.05; done
        sleep 1
        missing=0
        declare -A seen=()
        for i in $(seq 30); do
            import -window "$wid" "$tmp/shot-$i.png" || fail "kitty ${words[0]}: no screenshot"
            read -r w h <<<"$(picture_box "$tmp/shot-$i.png")"
            if ((w % 320 != 0 || w == 0 || h * 4 != w * 3)); then
                missing=$((missing + 1))
                [[ -n "${MODE13_KEEP_SHOTS:-}" ]] && cp "$tmp/shot-$i.png" "$MODE13_KEEP_SHOTS/kitty-${words[0]}-$i.png"
            fi
            seen["$(md5sum <"$tmp/shot-$i.png")"]=1
            sleep 0.1
        done
        ((missing == 0)) || fail "kitty $run: no whole picture in $missing of 30 screenshots"
        ((${#seen[@]} >= 10)) || fail "kitty $run: the picture stands still (${#seen[@]} different of 30)"
        echo "kitty $run: the picture in all 30 screenshots, ${#seen[@]} of them different"
        unset seen
        end_run "kitty-${words[0]}"
    done
fi

# xterm with an outline font: 120 x 45 cells of 11 x 23 pixels. Scale 4
# (1280 x 960) would fit the window but not xterm's largest image.
if ((have_xterm)); then
    xterm_opts=(-fa Monospace -fs 12 -geometry 120x45)
    rm -rf "$tmp/out"
    mkdir -p "$tmp/out"
    start_in xterm "$bin/voidglide" "'--input=p1 key -'" --snap=t1500 --speed=2
    shoot xterm-outline-voidglide t1500
    check_picture xterm-outline-voidglide t1500
    end_run xterm-outline-voidglide
fi
echo "PASS"
