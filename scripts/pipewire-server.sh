#!/usr/bin/env bash
# A private, headless PipeWire with its PulseAudio service (pipewire-pulse), its session manager
# (wireplumber) and a null sink, for tests, CI and machines without a sound device.
#
#   pipewire-server.sh start [DIR]   start it (if not running), print its PULSE_SERVER value
#   pipewire-server.sh stop [DIR]    stop all three
#   pipewire-server.sh env [DIR]     print the PULSE_SERVER value of the running server
#
# DIR holds the pid files, the logs (each start adds to them) and the session's private
# configuration and state folders; default: build/pipewire under the source tree. The session's
# runtime folder, which holds its sockets, is a short private folder of its own (DIR/sockets links
# to it). PulseAudio clients reach the server with the PULSE_SERVER value that start and env
# print, as they reach the private PulseAudio server (pulse-server.sh). The null sink is the
# default sink and its monitor the default source, so a capture records what was played.
#
# Nothing reaches outside DIR and its socket folder: no D-Bus, no systemd, no sound hardware, no
# stored stream volumes (each run starts from the same defaults). Runs as root or as any user
# that owns DIR.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command=${1:-}
dir=${2:-$root/build/pipewire}
sink=tonwerk_null
programs=(pipewire wireplumber pipewire-pulse)

usage() {
    echo "usage: $0 start|stop|env [DIR]" >&2
    exit 2
}

fail() {
    echo "pipewire-server: $*" >&2
    exit 1
}

# A start that fails leaves nothing running but its logs.
start_failed() {
    stop
    fail "$@"
}

# shellcheck source-path=SCRIPTDIR source=sound-server-lib.sh
. "$root/scripts/sound-server-lib.sh"

pid_file() { echo "$dir/$1.pid"; }

program_runs() { runs "$(read_pid "$(pid_file "$1")")" "$1"; }

# The first of the session's programs that does not run, if any.
ended_program() {
    local program
    for program in "${programs[@]}"; do
        if ! program_runs "$program"; then
            echo "$program"
            return
        fi
    done
}

serves() { server_answers && default_sink_is "$sink"; }

server_running() { [ -z "$(ended_program)" ] && serves; }

# The waits of a start end early when a program has ended.
core_listens_or_ended() { ! program_runs pipewire || [ -S "$(socket_folder)/pipewire-0" ]; }
serves_or_ended() { [ -n "$(ended_program)" ] || serves; }

# The session's configuration: fragments over the installed defaults.
write_configuration() {
    local config=$dir/config
    rm -rf "$config"
    mkdir -p "$config/pipewire/pipewire.conf.d" "$config/pipewire/pipewire-pulse.conf.d" \
        "$config/wireplumber/main.lua.d" "$config/wireplumber/bluetooth.lua.d"
    # No D-Bus session: neither the core nor its PulseAudio service looks for one.
    local name
    for name in pipewire pipewire-pulse; do
        echo 'context.properties = { support.dbus = false }' >"$config/pipewire/$name.conf.d/40-tonwerk-no-dbus.conf"
    done
    cat >"$config/pipewire/pipewire.conf.d/50-tonwerk-null-sink.conf" <<EOF
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = $sink
            node.description = "Tonwerk null sink"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            monitor.channel-volumes = true
        }
    }
]
EOF
    cat >"$config/pipewire/pipewire-pulse.conf.d/50-tonwerk-socket.conf" <<EOF
pulse.properties = {
    server.address = [ "$(server_value)" ]
}
EOF
    # After the installed 50-*-config.lua files, before 90-enable-all.lua loads what they enable.
    # The flatpak portal and the Bluetooth monitor need a D-Bus session; without one wireplumber
    # ends at start.
    cat >"$config/wireplumber/main.lua.d/60-tonwerk.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
stream_defaults.enabled = false
EOF
    cat >"$config/wireplumber/bluetooth.lua.d/60-tonwerk.lua" <<'EOF'
bluez_monitor.enabled = false
EOF
}

# exec_in_session PROGRAM: becomes the program in the private session, away from the caller's
# sound server, display, D-Bus session and configuration, and in a process session of its own
# (so that no terminal's or test runner's signal reaches it).
exec_in_session() {
    local runtime
    runtime=$(socket_folder)
    exec env -u PULSE_SERVER -u PIPEWIRE_REMOTE -u PIPEWIRE_CONFIG_DIR -u PIPEWIRE_CONFIG_NAME \
        -u DISPLAY -u WAYLAND_DISPLAY \
        HOME="$dir" XDG_RUNTIME_DIR="$runtime" PIPEWIRE_RUNTIME_DIR="$runtime" \
        XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus" \
        setsid "$1"
}

# launch PROGRAM: in the background, its output added to DIR/PROGRAM.log; the pid file names the
# program itself (each step execs the next) once it runs it.
launch() {
    log_start "$dir/$1.log" "$1 starts"
    exec_in_session "$1" </dev/null >>"$dir/$1.log" 2>&1 &
    echo $! >"$(pid_file "$1")"
    until_executed "$!" "$1" || start_failed "$1 did not start; see $dir/$1.log"
}

start() {
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if ! server_running; then
        stop
        make_socket_folder pipewire || fail "no folder for the server's sockets"
        write_configuration
        mkdir -p "$dir/state"
        launch pipewire
        if ! wait_until 30 core_listens_or_ended || ! program_runs pipewire; then
            start_failed "pipewire did not start; see $dir/pipewire.log"
        fi
        launch wireplumber
        launch pipewire-pulse
        wait_until 30 serves_or_ended ||
            start_failed "no answer through $(server_value) with the null sink as the default sink; see $dir/*.log"
        local ended
        ended=$(ended_program)
        [ -z "$ended" ] || start_failed "$ended ended at start; see $dir/$ended.log"
    fi
    server_value
}

# All three at once: nothing of the session outlives its core.
stop() {
    [ -d "$dir" ] || return 0
    local program pid pids=()
    for program in pipewire-pulse wireplumber pipewire; do
        pid=$(read_pid "$(pid_file "$program")")
        if runs "$pid" "$program"; then pids+=("$pid"); fi
    done
    end_processes "${pids[@]}" || fail "the server does not end (pids ${pids[*]})"
    for program in "${programs[@]}"; do rm -f "$(pid_file "$program")"; done
    remove_socket_folder
    rm -rf "$dir/config" "$dir/state"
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
