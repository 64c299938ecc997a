#!/usr/bin/env bash
# Starts the built test program (build folder as argument), after making sure that it can be
# seen, heard and used:
# - the sample sounds are installed in the program's fixed test directory (through sudo when not
#   root);
# - without a sound server or device, the project's private PulseAudio server is started (and
#   stopped again when the program ends);
# - without a display, the program shows its windows through Qt's VNC server;
# - the working directory, where every recording is saved as "Default.wav", is BUILD/recordings.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
program="$build/test_app/TonwerkDlgTest"
say() { echo "tonwerk: $*"; }

if [ ! -x "$program" ]; then
    say "the test program is not built yet ($program does not exist)." >&2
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
        private_pulse="$build/pulse-for-run"
        PULSE_SERVER=$(bash "$root/scripts/pulse-server.sh" start "$private_pulse") || exit 1
        export PULSE_SERVER SDL_AUDIODRIVER=pulseaudio
        say "sound: no sound server or device here, so the project's private PulseAudio server was"
        say "       started ($PULSE_SERVER); it plays into a null sink, nothing is audible."
        say "       Record what is played with: PULSE_SERVER=$PULSE_SERVER parec -d tonwerk_null.monitor --file-format=wav out.wav"
    fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

choose_display() {
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        say "display: ${DISPLAY:-$WAYLAND_DISPLAY}"
        return
    fi
    if ! compgen -G "/usr/lib/*/qt6/plugins/platforms/libqvnc.so" >/dev/null; then
        say "no display (DISPLAY and WAYLAND_DISPLAY are unset) and no Qt VNC plugin; install qt6-qpa-plugins" >&2
        exit 1
    fi
    local port=5900
    while port_in_use "$port"; do port=$((port + 1)); done
    export QT_QPA_PLATFORM="vnc:size=1024x768:port=$port"
    say "display: none here (DISPLAY and WAYLAND_DISPLAY are unset), so the program shows its"
    say "         windows through Qt's VNC server on port $port. To see and use it, connect a VNC"
    say "         viewer to localhost:$port (e.g. 'vncviewer localhost:$port'); from another"
    say "         machine tunnel first: ssh -L $port:localhost:$port ${HOSTNAME:-this-machine}, then localhost:$port."
    say "         The windows have no frame there: stop the program with Ctrl+C."
}

stop_private_pulse() {
    [ -z "$private_pulse" ] || bash "$root/scripts/pulse-server.sh" stop "$private_pulse"
}

install_sample_sounds
mkdir -p "$build/recordings"
cd "$build/recordings"
trap stop_private_pulse EXIT
choose_sound_output
choose_display
say "working directory: $build/recordings (recordings are saved there as Default.wav)"
say "starting $program"
# In the background, so that Ctrl+C and a termination end the program and then clean up here.
"$program" &
program_pid=$!
trap 'kill -TERM "$program_pid" 2>/dev/null || true' INT TERM HUP
status=0
while kill -0 "$program_pid" 2>/dev/null; do
    wait "$program_pid" || status=$?
done
say "the test program ended (exit status $status)"
exit "$status"
