#!/usr/bin/env bash
# Ctrl+C on the run command: the start script (scripts/start-test-program.sh), run in a process
# group of its own as a terminal runs a command, gets SIGINT once the program's window is up. It
# must end the program, the virtual display, the VNC server and the private sound server within
# a second, say "stopped" and exit with 130. Once without any display, once with a DISPLAY whose
# X server does not answer (a stale one) and the display number and VNC port chosen
# (XVFB_DISPLAY, TONWERK_VNC_PORT).
#
# From CTest: TONWERK_BUILD_DIR (the build folder), TONWERK_SOURCE_DIR, E2E_DIR.
set -euo pipefail

: "${TONWERK_BUILD_DIR:?the build folder}" "${TONWERK_SOURCE_DIR:?the source tree}" "${E2E_DIR:?the e2e build folder}"

log() { echo "run_interrupt: $*"; }
fail() {
    echo "run_interrupt: FAIL: $*" >&2
    exit 1
}
running() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The run installs the sample sounds, through sudo when not root; a test cannot answer sudo.
sound_dir=$(cat "$TONWERK_BUILD_DIR/test_app/sample-sound-dir")
if [ "$(id -u)" -ne 0 ] && ! cmp -s "$TONWERK_SOURCE_DIR/test_app/sounds/Test1.wav" "$sound_dir/Test1.wav"; then
    log "skipped: the sample sounds are not installed in $sound_dir and this user is not root"
    exit 77
fi

# Without a display, a sound server and a runtime folder, so that the run makes its own: the
# display, the VNC server, the private sound server and Qt's runtime folder.
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER QT_QPA_PLATFORM XDG_RUNTIME_DIR XVFB_DISPLAY TONWERK_VNC_PORT
# Under AddressSanitizer: libxkbcommon-x11 hands strndup a buffer without a terminating zero, which
# strndup allows and strict string checks report (as in e2e-lib.sh).
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
run_dir=""
group=""
cleanup() {
    if [ -n "$group" ] && running "$group"; then kill -KILL -- "-$group" 2>/dev/null || true; fi
    if [ -n "$run_dir" ]; then
        bash "$TONWERK_SOURCE_DIR/scripts/xvfb.sh" stop "$run_dir/display-for-run" || true
        bash "$TONWERK_SOURCE_DIR/scripts/pulse-server.sh" stop "$run_dir/pulse-for-run" || true
    fi
}
trap cleanup EXIT

# until_deadline SECONDS WHAT COMMAND...: polls until the command succeeds; fails after the bound
# or when the run ended.
until_deadline() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        running "$group" || fail "the run ended while waiting for $what; its output: $(cat "$output")"
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what after $seconds s; the run's output: $(cat "$output")"
        sleep 0.05
    done
}
window_up() {
    [ -s "$run_dir/display-for-run/display" ] &&
        DISPLAY=":$(cat "$run_dir/display-for-run/display")" xdotool search --onlyvisible --name . >/dev/null 2>&1
}

# interrupted_run NAME [VARIABLE=VALUE...]: the run in the environment given, interrupted once
# its window is up.
interrupted_run() {
    local name=$1
    shift
    cleanup
    run_dir=$(mktemp -d "$E2E_DIR/run_interrupt.XXXXXX")
    output=$run_dir/output.log
    # Job control gives the background command a process group of its own, whose id is its pid.
    set -m
    env "$@" TONWERK_RUN_DIR="$run_dir" bash "$TONWERK_SOURCE_DIR/scripts/start-test-program.sh" "$TONWERK_BUILD_DIR" \
        >"$output" 2>&1 &
    group=$!
    set +m
    until_deadline 120 "window of the program" window_up

    # What the run started: its own group (the program, the VNC server) and the servers it detached.
    local members servers start elapsed status=0 left="" pid deadline
    members=$(pgrep -g "$group" | grep -vx "$group" || true)
    [ -n "$members" ] || fail "$name: the run has no program or VNC server in its group"
    vnc=$(pgrep -g "$group" -a | grep x11vnc) || fail "$name: no VNC server runs: $(cat "$output")"
    servers="$(cat "$run_dir/display-for-run/pid") $(cat "$run_dir/pulse-for-run/pid") $(cat "$run_dir/pulse-for-run/pacat.pid")"

    start=$(now_ms)
    kill -INT -- "-$group"
    deadline=$((SECONDS + 30))
    while running "$group"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$name: the run did not end within 30 s of Ctrl+C; its output: $(cat "$output")"
        sleep 0.01
    done
    elapsed=$(($(now_ms) - start))
    wait "$group" || status=$?

    for pid in $members $servers; do
        if running "$pid"; then left="$left $pid ($(cat "/proc/$pid/comm" 2>/dev/null))"; fi
    done
    [ -z "$left" ] || fail "$name: still running after the run ended:$left"
    [ "$status" -eq 130 ] || fail "$name: exit status $status, not 130; the run's output: $(cat "$output")"
    [ "$(tail -n 1 "$output")" = "tonwerk: stopped" ] || fail "$name: the run did not end with \"stopped\": $(tail -n 3 "$output")"
    [ "$elapsed" -le 1000 ] || fail "$name: the run took $elapsed ms to end after Ctrl+C"
    [ "$(stat -c %a "$run_dir/runtime")" = 700 ] || fail "$name: the program's runtime folder is not private"
    if grep -q XDG_RUNTIME_DIR "$output"; then fail "$name: Qt warned about its runtime folder: $(cat "$output")"; fi
    log "$name: stopped with status 130 in $elapsed ms; nothing left running"
}

interrupted_run "without a display"

# A display number and a port that nothing has taken, and a stale DISPLAY beside them.
free_display() {
    local number=$1
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    echo "$number"
}
stale=$(free_display 90)
chosen=$(free_display $((stale + 1)))
port=5990
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
interrupted_run "a stale DISPLAY, the display and the port chosen" DISPLAY=:"$stale" XVFB_DISPLAY=:"$chosen" TONWERK_VNC_PORT="$port"
grep -qF "the X server of DISPLAY=:$stale does not answer" "$output" || fail "the run did not say why it took a virtual display: $(cat "$output")"
grep -qF "virtual display (:$chosen)" "$output" || fail "the virtual display is not :$chosen: $(cat "$output")"
grep -q -- "-rfbport $port " <<<"$vnc" || fail "the VNC server does not listen on $port: $vnc"
grep -qF "localhost:$port" "$output" || fail "the run did not name the port $port: $(cat "$output")"
