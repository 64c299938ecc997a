#!/usr/bin/env bash
# A private PulseAudio server with a null sink, for tests, CI and machines without a sound device.
#
#   pulse-server.sh start [DIR]   start it (if not running), print its PULSE_SERVER value
#   pulse-server.sh stop [DIR]    stop it and its keep-alive stream
#   pulse-server.sh env [DIR]     print the PULSE_SERVER value of the running server
#
# DIR holds the pid files and the logs (each start adds to them); default: build/pulse under the
# source tree. The socket lies in a short private folder of its own (DIR/sockets links to it):
# clients reach the server with the PULSE_SERVER value that start and env print. The null sink's
# monitor is the default source, so a capture records what was played.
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

# shellcheck source-path=SCRIPTDIR source=sound-server-lib.sh
. "$root/scripts/sound-server-lib.sh"

keepalive_runs() { runs "$(read_pid "$dir/pacat.pid")" pacat; }

# The keep-alive's own stream: one that a client ending just now left may still be listed.
keepalive_connected() {
    local inputs
    inputs=$(pactl_private list sink-inputs) &&
        grep -qF "application.process.id = \"$(read_pid "$dir/pacat.pid")\"" <<<"$inputs"
}

# Ends early when the stream has ended.
keepalive_connected_or_ended() { ! keepalive_runs || keepalive_connected; }

server_answers_or_ended() { ! runs "$(read_pid "$dir/pid")" pulseaudio || server_answers; }

# True once the sink has rendered the block it began while idle (its latency is below 50 ms).
sink_realtime() {
    local usec
    usec=$(pactl_private list sinks | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
    [ -n "$usec" ] && [ "$usec" -lt 50000 ]
}

server_running() { runs "$(read_pid "$dir/pid")" pulseaudio && server_answers; }

fail() {
    echo "pulse-server: $*" >&2
    exit 1
}

# A start that fails leaves nothing running but its logs.
start_failed() {
    stop
    fail "$@"
}

start() {
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if ! server_running; then
        # What an earlier server of this folder left: a process that still ends or hangs, a
        # zombie, a stale socket or pid file (which would make the new server think it runs).
        stop
        make_socket_folder pulse || fail "no folder for the server's socket"
        # In the foreground of a session of its own, so that the pid file names it from its start
        # to its end (a daemon removes its own before it has ended), and its log goes on.
        log_start "$dir/server.log" "the server starts"
        PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir/state HOME=$dir \
            setsid pulseaudio --daemonize=no -n --realtime=no --high-priority=no \
            --disallow-exit --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
            --load="module-native-protocol-unix auth-anonymous=1 socket=$(socket_folder)/native" \
            --load="module-null-sink sink_name=$sink" \
            </dev/null >/dev/null 2>>"$dir/server.log" &
        echo $! >"$dir/pid"
        if ! until_executed "$(read_pid "$dir/pid")" pulseaudio || ! wait_until 30 server_answers_or_ended ||
            ! server_answers; then
            start_failed "the server did not start; see $dir/server.log"
        fi
        if ! pactl_private set-default-sink "$sink" >/dev/null ||
            ! pactl_private set-default-source "$sink.monitor" >/dev/null; then
            start_failed "the null sink does not become the default; see $dir/server.log"
        fi
    fi
    if ! keepalive_runs; then
        log_start "$dir/pacat.log" "the keep-alive stream starts"
        PULSE_SERVER=$(server_value) setsid pacat -p --latency-msec=10 --client-name=tonwerk-keepalive \
            </dev/zero >/dev/null 2>>"$dir/pacat.log" &
        echo $! >"$dir/pacat.pid"
        if ! until_executed "$(read_pid "$dir/pacat.pid")" pacat || ! wait_until 30 keepalive_connected_or_ended ||
            ! keepalive_runs || ! wait_until 30 sink_realtime; then
            start_failed "the keep-alive stream did not start; see $dir/pacat.log"
        fi
    fi
    server_value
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
    end_processes "${pids[@]}" || fail "the server does not end (pids ${pids[*]})"
    rm -f "$dir/pacat.pid" "$dir/pid"
    remove_socket_folder
}

case "$command" in
start) start ;;
stop) stop ;;
env)
    server_running || fail "no server runs in $dir"
    server_value
    ;;
*) usage ;;
esac
