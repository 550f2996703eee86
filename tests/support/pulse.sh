# SPDX-License-Identifier: MIT
# A private PulseAudio server for the sound tests, after host.sh's
# host_begin (it lives in $tmp and is ended on exit).
#
#   pulse_need           skip the test (exit 77) when the server or its tools are missing
#   pulse_start          start the server: a null sink "sink" whose monitor
#                        "sink.monitor" is what the sink plays, and a source
#                        "mic" (described as "Microphone") that hears the
#                        same; exports PULSE_SERVER
#   pulse_stop           stop the server (as when it goes away under a program)
#   pulse_play FILE      play FILE (raw unsigned 8-bit mono, 11025 Hz) into the
#                        sink, in the background ($player); at low latency, so
#                        that the monitor hears it within milliseconds
#   pulse_quiet          stop what pulse_play plays

pulse=""
player=""
host_end_on_exit player pulse

pulse_need() {
    local tool
    for tool in pulseaudio pactl pacat; do
        command -v "$tool" >/dev/null ||
            { echo "SKIP: $tool is not installed (Debian: pulseaudio, pulseaudio-utils)"; exit 77; }
    done
}

pulse_start() {
    mkdir -p "$tmp/pulse-run" "$tmp/pulse-home"
    chmod 700 "$tmp/pulse-run"
    # Its own runtime directory and home, no configuration read, never idle
    # out. --system=no lets it run as root (as ./check may) in user mode.
    XDG_RUNTIME_DIR="$tmp/pulse-run" HOME="$tmp/pulse-home" \
        pulseaudio --daemonize=no --system=no --use-pid-file=no --exit-idle-time=-1 -n \
        --load="module-native-protocol-unix socket=$tmp/pulse.sock auth-anonymous=1" \
        --load="module-null-sink sink_name=sink" \
        --load="module-remap-source source_name=mic master=sink.monitor source_properties=device.description=Microphone" \
        >>"$tmp/pulse.log" 2>&1 &
    pulse=$!
    export PULSE_SERVER="unix:$tmp/pulse.sock"
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$pulse" 2>/dev/null || break
        sleep 0.05
    done
    echo "the private sound server did not start:"
    cat "$tmp/pulse.log"
    pulse=""
    return 1
}

pulse_stop() {
    [[ -n "$pulse" ]] || return 0
    kill "$pulse" 2>/dev/null
    wait "$pulse" 2>/dev/null
    pulse=""
    player=""
}

pulse_play() {
    pulse_quiet
    pacat --playback --raw --format=u8 --rate=11025 --channels=1 --latency-msec=20 "$1" \
        >/dev/null 2>&1 &
    player=$!
}

pulse_quiet() {
    [[ -n "$player" ]] || return 0
    kill "$player" 2>/dev/null
    wait "$player" 2>/dev/null
    player=""
}
