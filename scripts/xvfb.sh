#!/usr/bin/env bash
# A virtual X display (Xvfb), for the end-to-end tests and machines without a display.
#
#   xvfb.sh start [DIR]   start it (if not running), print its DISPLAY value
#   xvfb.sh stop [DIR]    stop it
#   xvfb.sh env [DIR]     print the DISPLAY value of the running server
#
# DIR holds the pid file, the display number and the log; default: build/xvfb under the source
# tree. The server takes the first free display number, so several can run side by side, or the
# one XVFB_DISPLAY names (":5"). XVFB_SCREEN_SIZE sets the screen (default 1280x1024x24).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command=${1:-}
dir=${2:-$root/build/xvfb}
size=${XVFB_SCREEN_SIZE:-1280x1024x24}
chosen=${XVFB_DISPLAY:-}

usage() {
    echo "usage: $0 start|stop|env [DIR]" >&2
    exit 2
}

usage_error() {
    echo "xvfb: $*" >&2
    exit 2
}

# A process that has ended counts as gone even before its parent collects it: a server started in
# the background belongs to the system's first process, which may take a second to do so.
pid_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

gone() { ! pid_alive "$1"; }

read_file() { if [ -s "$1" ]; then cat "$1"; fi; }

display_value() { echo ":$(read_file "$dir/display")"; }

server_answers() { DISPLAY=$(display_value) xdotool getdisplaygeometry >/dev/null 2>&1; }

# The server has written its display number, or it has ended (a display taken already).
displays_or_ended() { [ -s "$dir/display" ] || ! pid_alive "$(read_file "$dir/pid")"; }

server_running() { pid_alive "$(read_file "$dir/pid")" && [ -s "$dir/display" ] && server_answers; }

# Waits up to about 10 s for the command to succeed.
wait_until() {
    local _
    for _ in $(seq 1 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

start() {
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if ! server_running; then
        rm -f "$dir/display" "$dir/pid"
        local number=()
        if [ -n "$chosen" ]; then
            [[ $chosen =~ ^:?[0-9]+$ ]] || usage_error "XVFB_DISPLAY=$chosen is not a display such as :5"
            number=(":${chosen#:}")
        fi
        # -displayfd: the server writes the display number it took once it accepts clients.
        # -s 0: no screen saver, which would blank the screen after ten minutes.
        setsid Xvfb "${number[@]}" -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset -s 0 \
            3>"$dir/display" </dev/null >>"$dir/xvfb.log" 2>&1 &
        echo $! >"$dir/pid"
        if ! wait_until displays_or_ended || [ ! -s "$dir/display" ] || ! wait_until server_answers; then
            echo "xvfb: the server did not start${chosen:+ on $chosen (is it taken?)}; see $dir/xvfb.log" >&2
            exit 1
        fi
    fi
    display_value
}

stop() {
    [ -d "$dir" ] || return 0
    local pid
    pid=$(read_file "$dir/pid")
    if pid_alive "$pid"; then
        kill "$pid" 2>/dev/null || true
        wait_until gone "$pid" || kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/pid" "$dir/display"
}

case "$command" in
start) start ;;
stop) stop ;;
env)
    if server_running; then
        display_value
    else
        echo "xvfb: no server runs in $dir" >&2
        exit 1
    fi
    ;;
*) usage ;;
esac
