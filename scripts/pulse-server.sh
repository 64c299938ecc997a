#!/usr/bin/env bash
# A private PulseAudio server with a null sink, for tests, CI and machines without a sound device.
#
#   pulse-server.sh start [DIR]   start it (if not running), print its PULSE_SERVER value
#   pulse-server.sh stop [DIR]    stop it and its keep-alive stream
#   pulse-server.sh env [DIR]     print the PULSE_SERVER value of the running server
#
# DIR holds the socket, pid files and logs; default: build/pulse under the source tree.
# Clients reach the server with PULSE_SERVER=unix:DIR/native. The null sink's monitor is the
# default source, so a capture records what was played.
#
# An idle null sink renders in 2-second blocks until a low-latency stream joins; one such stream
# (pacat from /dev/zero, which plays silence) stays connected so the sink runs in real time.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command=${1:-}
dir=${2:-$root/build/pulse}
sink=tonwerk_null

usage() {
    echo "usage: $0 start|stop|env [DIR]" >&2
    exit 2
}

server_value() { echo "unix:$dir/native"; }

# A process that has ended counts as gone even before its parent collects it: a server started in
# the background belongs to the system's first process, which may take a second to do so.
pid_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

# True when the pid names a running process of that program (not a stranger that reused it).
runs() { pid_alive "${1:-}" && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]; }

read_pid() { [ -f "$1" ] && cat "$1" || true; }

server_running() { runs "$(read_pid "$dir/pid")" pulseaudio && [ -S "$dir/native" ]; }

# Waits up to about 10 s for the command to succeed.
wait_until() {
    local i
    for i in $(seq 1 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

server_answers() { PULSE_SERVER=$(server_value) pactl info >/dev/null 2>&1; }

keepalive_connected() { PULSE_SERVER=$(server_value) pactl list short sink-inputs 2>/dev/null | grep -q .; }

# True once the sink has rendered the block it began while idle (its latency is below 50 ms).
sink_realtime() {
    local usec
    usec=$(PULSE_SERVER=$(server_value) pactl list sinks 2>/dev/null | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
    [ -n "$usec" ] && [ "$usec" -lt 50000 ]
}

start() {
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if ! server_running; then
        rm -f "$dir/native" "$dir/pid"
        PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir/state HOME=$dir \
            pulseaudio --daemonize=yes -n --realtime=no --high-priority=no \
            --disallow-exit --exit-idle-time=-1 --use-pid-file=yes \
            --log-target="file:$dir/server.log" \
            --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
            --load="module-null-sink sink_name=$sink" \
            </dev/null >/dev/null 2>&1 || {
                echo "pulse-server: the server did not start; see $dir/server.log" >&2
                exit 1
            }
        if ! wait_until server_answers; then
            echo "pulse-server: the server does not answer; see $dir/server.log" >&2
            exit 1
        fi
        PULSE_SERVER=$(server_value) pactl set-default-sink "$sink" >/dev/null
        PULSE_SERVER=$(server_value) pactl set-default-source "$sink.monitor" >/dev/null
    fi
    if ! runs "$(read_pid "$dir/pacat.pid")" pacat; then
        PULSE_SERVER=$(server_value) setsid pacat -p --latency-msec=10 --client-name=tonwerk-keepalive \
            </dev/zero >/dev/null 2>"$dir/pacat.log" &
        echo $! >"$dir/pacat.pid"
        if ! wait_until keepalive_connected || ! wait_until sink_realtime; then
            echo "pulse-server: the keep-alive stream did not start; see $dir/pacat.log" >&2
            exit 1
        fi
    fi
    server_value
}

gone() {
    local pid
    for pid in "$@"; do
        if pid_alive "$pid"; then return 1; fi
    done
}

# Both at once: the keep-alive stream ends with its server.
stop() {
    [ -d "$dir" ] || return 0
    local pids=()
    local pid
    pid=$(read_pid "$dir/pacat.pid")
    if runs "$pid" pacat; then pids+=("$pid"); fi
    pid=$(read_pid "$dir/pid")
    if runs "$pid" pulseaudio; then pids+=("$pid"); fi
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[@]}" 2>/dev/null || true
        wait_until gone "${pids[@]}" || kill -9 "${pids[@]}" 2>/dev/null || true
    fi
    rm -f "$dir/pacat.pid" "$dir/pid" "$dir/native"
}

case "$command" in
start) start ;;
stop) stop ;;
env)
    if server_running; then
        server_value
    else
        echo "pulse-server: no server runs in $dir" >&2
        exit 1
    fi
    ;;
*) usage ;;
esac
