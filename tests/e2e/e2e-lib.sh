# shellcheck shell=bash
# Helpers of the end-to-end tests, sourced by each scenario: the built test program on the test
# display (scripts/xvfb.sh) with a private sound server (PULSE_SERVER names it), windows
# found by name, clicks at the places the layout records give, screenshots and the sound that
# reaches the null sink's monitor.
#
# From CTest: TONWERK_PROGRAM (the program), TONWERK_SOURCE_DIR, E2E_DIR (the build folder of
# these tests: xvfb/, work/, screenshots/), PULSE_SERVER (the sound server's fixture).
set -euo pipefail

: "${TONWERK_PROGRAM:?the test program}" "${TONWERK_SOURCE_DIR:?the source tree}" "${E2E_DIR:?the e2e build folder}"

e2e_source=$TONWERK_SOURCE_DIR/tests/e2e
screenshots=$E2E_DIR/screenshots
# The program's message boxes carry the application's title, which is the program's name.
message_box='^TonwerkDlgTest$'
program_pid=""
monitor_pid=""

log() { echo "e2e: $*"; }
fail() {
    echo "e2e: FAIL: $*" >&2
    exit 1
}

for tool in xdotool xprop import identify sox soxi parec pactl; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-debian.sh installs it)"
done

DISPLAY=$(bash "$TONWERK_SOURCE_DIR/scripts/xvfb.sh" env "$E2E_DIR/xvfb") || fail "the test display does not run"
[ -n "${PULSE_SERVER:-}" ] || fail "PULSE_SERVER names no sound server"
timeout 5 pactl info >/dev/null 2>&1 || fail "the sound server at $PULSE_SERVER does not answer"
export DISPLAY PULSE_SERVER QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Under AddressSanitizer: libxkbcommon-x11 (Qt's X11 keyboard set-up) hands strndup a buffer that
# holds exactly n bytes and no terminating zero, which strndup allows and strict string checks
# report.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
mkdir -p "$screenshots"

program_alive() { [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; }

# until_deadline SECONDS WHAT COMMAND...: polls the command every 0.1 s until it succeeds; fails
# after the bound, or at once when the program has ended.
until_deadline() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        program_alive || fail "the program ended while waiting for $what; its output: $(cat "$work/program.log")"
        [ "$SECONDS" -lt "$deadline" ] || fail "no $what after ${seconds} s"
        sleep 0.1
    done
}

stop_program() {
    [ -z "$monitor_pid" ] || kill "$monitor_pid" 2>/dev/null || true
    if program_alive; then
        kill -TERM "$program_pid" 2>/dev/null || true
        local _
        for _ in $(seq 1 50); do
            program_alive || break
            sleep 0.1
        done
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
}

# start_program SCENARIO: starts the program in a fresh working directory, work/SCENARIO. It holds
# a copy of Test1.wav, so the dialog finds its file also when the fixed test directory is not
# installed (the panel then takes it from the current directory).
start_program() {
    work=$E2E_DIR/work/$1
    rm -rf "$work"
    mkdir -p "$work"
    cp "$TONWERK_SOURCE_DIR/test_app/sounds/Test1.wav" "$work/"
    cd "$work"
    "$TONWERK_PROGRAM" >"$work/program.log" 2>&1 &
    program_pid=$!
    trap stop_program EXIT
}

# The end of a scenario: the program must still run, with nothing reported on the way.
finish() {
    program_alive || fail "the program ended on its own; its output: $(cat "$work/program.log")"
    if grep -qE "AddressSanitizer|LeakSanitizer|runtime error" "$work/program.log"; then
        fail "the program reported a fault: $(cat "$work/program.log")"
    fi
    log "passed"
}

# True for a window of the program that is not a hint's tool tip. (Asked of the window itself:
# xdotool's search by pid also lists the root window.)
of_program() {
    local props
    props=$(xprop -id "$1" _NET_WM_PID _NET_WM_WINDOW_TYPE 2>/dev/null) || return 1
    grep -qx "_NET_WM_PID(CARDINAL) = $program_pid" <<<"$props" && ! grep -q TOOLTIP <<<"$props"
}
# The program's visible windows whose name matches the pattern (a regular expression).
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        of_program "$id" && echo "$id"
    done
    return 0
}
first_visible_window() { [ -n "$(visible_windows "$1" | head -n 1)" ]; }

# wait_window PATTERN: prints the id of the program's window named so, once it is visible.
wait_window() {
    until_deadline 30 "window \"$1\"" first_visible_window "$1"
    visible_windows "$1" | head -n 1
}

# The program's named windows besides the known ones (message boxes, file dialogs).
other_windows() {
    local id known
    for id in $(visible_windows '.'); do
        for known in "$@"; do [ "$id" = "$known" ] && continue 2; done
        echo "$id"
    done
}

window_gone() { ! visible_windows '' | grep -qx "$1"; }
wait_window_gone() { until_deadline 30 "closing of window $1" window_gone "$1"; }

# click WINDOW RECORD OBJECT [DX DY]: clicks the middle of the object of the layout record (a
# file of the source tree), shifted by DX, DY (the place of an inline frame), inside the window.
click() {
    local window=$1 record=$TONWERK_SOURCE_DIR/$2 object=$3 dx=${4:-0} dy=${5:-0} left top width height
    read -r left top width height < <(awk -v target="$object" -f "$e2e_source/dfm-bounds.awk" "$record")
    xdotool mousemove --window "$window" $((dx + left + width / 2)) $((dy + top + height / 2)) click 1
}

# screenshot WINDOW NAME: writes screenshots/NAME.png, the window's part of the screen, and fails
# when the picture is blank (one colour, or nearly so).
screenshot() {
    # shellcheck disable=SC2034 # the eval sets WINDOW, X, Y, WIDTH, HEIGHT and SCREEN
    local file=$screenshots/$2.png colours X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    timeout 30 import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file" || fail "no screenshot of window $1"
    colours=$(identify -format '%k' "$file")
    [ "$colours" -ge 4 ] || fail "the screenshot $file is blank ($colours colours)"
    log "screenshot $file ($(identify -format '%wx%h' "$file"), $colours colours)"
}

# press_return WINDOW: the Return key, as a person would press it, in the window.
press_return() {
    xdotool windowfocus "$1"
    xdotool key Return
}

# Records the null sink's monitor (what is played) as raw 16-bit stereo at 44100 Hz; returns once
# the recording stream is connected.
monitor_connected() { pactl list short source-outputs 2>/dev/null | grep -q .; }
start_monitor() {
    monitor=$work/monitor.raw
    parec -d tonwerk_null.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=50 >"$monitor" &
    monitor_pid=$!
    until_deadline 10 "recording stream on the sound server" monitor_connected
}
monitor_peak() { sox -t raw -r 44100 -e signed-integer -b 16 -c 2 "$monitor" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'; }
# True once the monitor has heard more than silence (peak above -40 dB).
monitor_heard_sound() {
    local peak
    [ -s "$monitor" ] || return 1
    peak=$(monitor_peak)
    [ -n "$peak" ] && awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }'
}

# The place of the sound panel in the dialog (an inline frame of its layout record).
panel_offset() { awk -v target=TonwerkFrameKomp1 -f "$e2e_source/dfm-bounds.awk" "$TONWERK_SOURCE_DIR/components/FormDlg.dfm" | cut -d' ' -f1,2; }
