#!/usr/bin/env bash
# Starts the built test program (build folder as argument; or another program of the build, by its
# path in the build folder, with its arguments), after making sure that it can be seen, heard and
# used:
# - the sample sounds are installed in the program's fixed test directory (through sudo when not
#   root);
# - without a sound server or device, the project's private PulseAudio server is started (and
#   stopped again when the program ends);
# - without a display (or with one that does not answer: a DISPLAY left from an earlier
#   session), the program runs on a virtual display shared over VNC (localhost only, with a
#   one-time password): the first free display number and port from 5900, or those that
#   XVFB_DISPLAY (":5") and TONWERK_VNC_PORT name;
# - the working directory, where the test program saves every recording as "Default.wav", is
#   RUN/recordings;
# - Qt gets a private runtime folder, RUN/runtime, when XDG_RUNTIME_DIR is unset.
# RUN is the environment's TONWERK_RUN_DIR, or else the build folder: it also holds the virtual
# display's and the private sound server's files.
#
# Ctrl+C (or a termination) ends the program, the virtual display, the VNC server and the private
# sound server within a second; the script then says "stopped" and exits with 128 + the signal's
# number, 130 for Ctrl+C.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
program="$build/${2:-test_app/TonwerkDlgTest}"
program_args=("${@:3}")
run_dir=${TONWERK_RUN_DIR:-$build}
say() { echo "tonwerk: $*"; }

if [ ! -x "$program" ]; then
    say "the program is not built yet ($program does not exist)." >&2
    exit 1
fi

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The directory the program was built to look in, and the sounds that belong there.
install_sample_sounds() {
    local dir name missing=0
    dir=$(cat "$build/test_app/sample-sound-dir")
    for name in Test1.wav Ansage.wav; do
        cmp -s "$root/test_app/sounds/$name" "$dir/$name" || missing=1
    done
    if [ "$missing" -eq 1 ]; then
        say "installing the sample sounds into $dir"
        as_root cmake --install "$build" --component sounds >/dev/null
    fi
    say "sample sounds: $dir"
}

sound_server_reachable() { pactl info >/dev/null 2>&1; }
sound_device_present() { compgen -G "/dev/snd/pcmC*D*p" >/dev/null; }

private_pulse=""
choose_sound_output() {
    if sound_server_reachable; then
        say "sound: the running sound server ($(pactl info 2>/dev/null | sed -n 's/^Server Name: //p') at $(pactl info 2>/dev/null | sed -n 's/^Server String: //p'))"
    elif sound_device_present; then
        say "sound: no sound server; SDL plays on the sound device directly"
    else
        private_pulse="$run_dir/pulse-for-run"
        PULSE_SERVER=$(bash "$root/scripts/pulse-server.sh" start "$private_pulse") || exit 1
        export PULSE_SERVER
        say "sound: no sound server or device here, so the project's private PulseAudio server was"
        say "       started ($PULSE_SERVER); it plays into a null sink, nothing is audible."
        say "       Record what is played with: PULSE_SERVER=$PULSE_SERVER parec -d tonwerk_null.monitor --file-format=wav out.wav"
    fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The port of the VNC server: TONWERK_VNC_PORT, or the first free one from 5900.
vnc_port() {
    local port=${TONWERK_VNC_PORT:-}
    if [ -n "$port" ]; then
        if ! [[ $port =~ ^[0-9]+$ ]] || port_in_use "$port"; then
            say "TONWERK_VNC_PORT=$port is not a free port on this machine." >&2
            return 1
        fi
    else
        port=5900
        while port_in_use "$port"; do port=$((port + 1)); done
    fi
    echo "$port"
}

x_server_answers() { timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; }
compositor_socket() {
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-}/$socket
    [ -S "$socket" ]
}

# Without a display: a virtual X display, shared through a VNC server that listens on this
# machine only and asks for a one-time password, so nobody else can see or use the program.
virtual_display=""
vnc_pid=""
choose_display() {
    if [ -n "${DISPLAY:-}" ] && x_server_answers; then
        say "display: $DISPLAY"
        return
    fi
    if [ -n "${WAYLAND_DISPLAY:-}" ] && compositor_socket; then
        say "display: $WAYLAND_DISPLAY"
        return
    fi
    local why="DISPLAY and WAYLAND_DISPLAY are unset"
    if [ -n "${DISPLAY:-}" ]; then
        why="the X server of DISPLAY=$DISPLAY does not answer"
    elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
        why="WAYLAND_DISPLAY=$WAYLAND_DISPLAY names no compositor's socket"
    fi
    unset WAYLAND_DISPLAY
    local port password password_file
    port=$(vnc_port) || exit 1
    virtual_display="$run_dir/display-for-run"
    DISPLAY=$(bash "$root/scripts/xvfb.sh" start "$virtual_display") || exit 1
    export DISPLAY
    password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 12)
    password_file=$(mktemp "$virtual_display/vncpass.XXXXXX")
    chmod 600 "$password_file"
    printf '%s\n' "$password" >"$password_file"
    # rm: x11vnc deletes the file once it has read the password.
    x11vnc -display "$DISPLAY" -localhost -rfbport "$port" -forever -shared -quiet \
        -passwdfile "rm:$password_file" -o "$virtual_display/x11vnc.log" </dev/null >/dev/null 2>&1 &
    vnc_pid=$!
    say "display: none here ($why), so the program runs on a"
    say "         virtual display ($DISPLAY) shared by a VNC server on localhost:$port only."
    say "         To see and use it, connect a VNC viewer to localhost:$port (e.g."
    say "         'vncviewer localhost::$port') with the password $password ; from another machine"
    say "         tunnel first: ssh -L $port:localhost:$port ${HOSTNAME:-this-machine}."
    say "         The windows have no frame there: stop the program with Ctrl+C."
}

running() { kill -0 "$1" 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' "/proc/$1/status"; }

# A process that does not end on TERM within half a second is killed.
end_process() {
    local pid=$1 _
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        running "$pid" || return 0
        sleep 0.01
    done
    kill -KILL "$pid" 2>/dev/null || true
}

# The helpers all at once, so that together they take no longer than the slowest; each only once.
stop_helpers() {
    local stops=()
    if [ -n "$vnc_pid" ]; then
        end_process "$vnc_pid" &
        stops+=($!)
    fi
    if [ -n "$virtual_display" ]; then
        bash "$root/scripts/xvfb.sh" stop "$virtual_display" &
        stops+=($!)
    fi
    if [ -n "$private_pulse" ]; then
        bash "$root/scripts/pulse-server.sh" stop "$private_pulse" &
        stops+=($!)
    fi
    vnc_pid="" virtual_display="" private_pulse=""
    [ ${#stops[@]} -eq 0 ] || wait "${stops[@]}" || true
}

install_sample_sounds
mkdir -p "$run_dir/recordings"
cd "$run_dir/recordings"
trap stop_helpers EXIT
choose_sound_output
choose_display
if [ -z "${2:-}" ]; then
    say "working directory: $run_dir/recordings (recordings are saved there as Default.wav)"
else
    say "working directory: $run_dir/recordings"
fi
say "starting $program"
# In the background, so that Ctrl+C and a termination end the program and then clean up here.
bash "$root/scripts/with-runtime-dir.sh" "$run_dir/runtime" "$program" "${program_args[@]}" &
program_pid=$!
signal_status=""
stop_on() {
    signal_status=$1
    end_process "$program_pid"
}
trap 'stop_on 130' INT
trap 'stop_on 143' TERM
trap 'stop_on 129' HUP
status=0
while kill -0 "$program_pid" 2>/dev/null; do
    wait "$program_pid" || status=$?
done
stop_helpers
if [ -n "$signal_status" ]; then
    say "stopped"
    exit "$signal_status"
fi
say "$(basename "$program") ended (exit status $status)"
exit "$status"
