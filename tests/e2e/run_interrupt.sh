#!/usr/bin/env bash
# Ctrl+C on the run command: the start script (scripts/start-test-program.sh), run in a process
# group of its own as a terminal runs a command, gets SIGINT once the program's window is up. It
# must end the program, the virtual display, the VNC server and the private sound server within
# a second, say "stopped" and exit with 130.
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
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER QT_QPA_PLATFORM XDG_RUNTIME_DIR
# Under AddressSanitizer: libxkbcommon-x11 hands strndup a buffer without a terminating zero, which
# strndup allows and strict string checks report (as in e2e-lib.sh).
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
run_dir=$(mktemp -d "$E2E_DIR/run_interrupt.XXXXXX")
output=$run_dir/output.log
group=""
cleanup() {
    if [ -n "$group" ] && running "$group"; then kill -KILL -- "-$group" 2>/dev/null || true; fi
    bash "$TONWERK_SOURCE_DIR/scripts/xvfb.sh" stop "$run_dir/display-for-run" || true
    bash "$TONWERK_SOURCE_DIR/scripts/pulse-server.sh" stop "$run_dir/pulse-for-run" || true
}
trap cleanup EXIT

# Job control gives the background command a process group of its own, whose id is its pid.
set -m
TONWERK_RUN_DIR=$run_dir bash "$TONWERK_SOURCE_DIR/scripts/start-test-program.sh" "$TONWERK_BUILD_DIR" >"$output" 2>&1 &
group=$!
set +m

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
until_deadline 120 "window of the program" window_up

# What the run started: its own group (the program, the VNC server) and the servers it detached.
members=$(pgrep -g "$group" | grep -vx "$group" || true)
[ -n "$members" ] || fail "the run has no program or VNC server in its group"
pgrep -g "$group" -a | grep -q x11vnc || fail "no VNC server runs: $(cat "$output")"
servers="$(cat "$run_dir/display-for-run/pid") $(cat "$run_dir/pulse-for-run/pid") $(cat "$run_dir/pulse-for-run/pacat.pid")"

start=$(now_ms)
kill -INT -- "-$group"
deadline=$((SECONDS + 30))
while running "$group"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the run did not end within 30 s of Ctrl+C; its output: $(cat "$output")"
    sleep 0.01
done
elapsed=$(($(now_ms) - start))
status=0
wait "$group" || status=$?

left=""
for pid in $members $servers; do
    if running "$pid"; then left="$left $pid ($(cat "/proc/$pid/comm" 2>/dev/null))"; fi
done
[ -z "$left" ] || fail "still running after the run ended:$left"
[ "$status" -eq 130 ] || fail "exit status $status, not 130; the run's output: $(cat "$output")"
[ "$(tail -n 1 "$output")" = "tonwerk: stopped" ] || fail "the run did not end with \"stopped\": $(tail -n 3 "$output")"
[ "$elapsed" -le 1000 ] || fail "the run took $elapsed ms to end after Ctrl+C"
[ "$(stat -c %a "$run_dir/runtime")" = 700 ] || fail "the program's runtime folder is not private"
if grep -q XDG_RUNTIME_DIR "$output"; then fail "Qt warned about its runtime folder: $(cat "$output")"; fi
log "stopped with status 130 in $elapsed ms; nothing left running"
