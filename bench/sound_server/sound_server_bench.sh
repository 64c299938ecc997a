#!/usr/bin/env bash
# The library's sound path on a private sound server, side by side with the server's own clients
# (paplay, parec), in one run:
#   1. broken playbacks of a 6-second tone with every core busy (monitor recorded with parec)
#   2. processor time per audio second of playback (against paplay) and of recording (against parec)
#   3. how long MCI_STOP, MCI_PAUSE and MCI_CLOSE take to return during a playback and a recording
#   4. how much of a 0.5-second tone is heard when the device is closed on its successful notice
#
#   sound_server_bench.sh [BUILD_DIR]     BUILD_DIR: a configured and built tree (default build/ci)
#
# Environment: RUNS (broken-playback runs per player, 10), PAIRS (processor-time pairs, 5),
# LATENCY_COUNT (measurements per command, 20), END_RUNS (0.5-second tones per player and rate, 5).
# PulseAudio always; PipeWire too when scripts/pipewire-server.sh exists. Results go to standard
# output; the summary comes last.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build/ci}" && pwd)
client=$build/bench/sound_server/tonwerk_sound_client
probe=$build/bench/sound_server/tonwerk_sound_probe
runs=${RUNS:-10}
pairs=${PAIRS:-5}
latency_count=${LATENCY_COUNT:-20}
end_runs=${END_RUNS:-5}
frequency=440
monitor_bytes_per_second=$((44100 * 4))

for program in "$client" "$probe"; do
    [ -x "$program" ] || { echo "sound_server_bench: $program is missing; build the tree first" >&2; exit 1; }
done
for tool in paplay parec pactl; do
    command -v "$tool" >/dev/null || { echo "sound_server_bench: $tool is missing (pulseaudio-utils)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tonwerk-sound-bench.XXXXXX")
server_scripts=()
load_pids=()
monitor_pid=

stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    load_pids=()
}

cleanup() {
    stop_load
    if [ -n "$monitor_pid" ]; then kill "$monitor_pid" 2>/dev/null || true; fi
    local script
    for script in "${server_scripts[@]}"; do bash "$script" stop "$work/server" >/dev/null 2>&1 || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Every core busy with a loop of the shell's own, as a loaded machine would be.
start_load() {
    local i
    for i in $(seq "$(nproc)"); do
        (while :; do :; done) &
        load_pids+=($!)
    done
}

# Waits up to about 10 s for the command to succeed.
wait_until() {
    local i
    for i in $(seq 1 200); do
        if "$@"; then return 0; fi
        sleep 0.05
    done
    return 1
}

# The value of KEY in a line of key=value pairs.
value() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2" | tail -n 1; }

recorder_count() { pactl list short source-outputs 2>/dev/null | wc -l; }
more_recorders_than() { [ "$(recorder_count)" -gt "$1" ]; }
file_reached() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]; }

# The sink's monitor, recorded with parec the same way for every player.
start_monitor() {
    local before
    before=$(recorder_count)
    parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=50 --device=@DEFAULT_MONITOR@ "$1" &
    monitor_pid=$!
    wait_until more_recorders_than "$before" || { echo "sound_server_bench: parec did not connect" >&2; exit 1; }
}

# Keeps recording 0.3 s past this call, so that what the sink still plays reaches the file.
stop_monitor() {
    local size
    size=$(stat -c %s "$1")
    wait_until file_reached "$1" $((size + monitor_bytes_per_second * 3 / 10)) ||
        { echo "sound_server_bench: the monitor recording stalled" >&2; exit 1; }
    kill -INT "$monitor_pid"
    wait "$monitor_pid" || true
    monitor_pid=
}

play() {
    case $1 in
    library) "$client" play "$2" >/dev/null ;;
    paplay) paplay "$2" ;;
    esac
}

# Plays the file with the player while the monitor is recorded; prints the probe's verdict.
heard() {
    local monitor=$work/monitor.raw
    rm -f "$monitor"
    start_monitor "$monitor"
    play "$1" "$2" || echo "sound_server_bench: $1 failed to play $2" >&2
    stop_monitor "$monitor"
    "$probe" heard "$monitor" "$2" "$frequency"
}

# min/median/max of numbers, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f / %.2f / %.2f", v[1], m, v[NR] }'; }

bench_broken_playbacks() {
    local -A broken=([library]=0 [paplay]=0) missing=([library]="" [paplay]="")
    local i player line
    start_load
    echo "## broken playbacks of a 6 s tone, $(nproc) cores busy"
    for i in $(seq "$runs"); do
        for player in library paplay; do
            line=$(heard "$player" "$work/tone6.wav")
            echo "run $i $player: $line"
            broken[$player]=$((broken[$player] + $(value broken "$line")))
            missing[$player]+="$(value missing_ms "$line")"$'\n'
        done
    done
    stop_load
    summary+=("| broken playbacks of a 6 s tone, every core busy | ${broken[library]}/$runs | ${broken[paplay]}/$runs (paplay) | |")
    summary+=("| the same: ms missing min / median / max | $(spread <<<"${missing[library]%$'\n'}") | $(spread <<<"${missing[paplay]%$'\n'}") (paplay) | |")
}

# Processor seconds of a command, and the audio seconds it played or recorded.
bench_cpu() {
    local -A cpu=() audio=()
    local i line kind
    echo "## processor time, $pairs pairs"
    for i in $(seq "$pairs"); do
        line=$("$probe" cpu -- "$client" play "$work/tone6.wav" | tr '\n' ' ')
        echo "pair $i library play: $line"
        cpu[library_play]+="$(value cpu_s "$line") "
        line=$("$probe" cpu -- paplay "$work/tone6.wav")
        echo "pair $i paplay: $line"
        cpu[paplay]+="$(value cpu_s "$line") "

        line=$("$probe" cpu -- "$client" record 6 "$work/recording.wav" | tr '\n' ' ')
        echo "pair $i library record: $line"
        cpu[library_record]+="$(value cpu_s "$line") "
        audio[library_record]+="$(awk -v f="$(value recorded_frames "$line")" 'BEGIN { print f / 44100 }') "
        line=$("$probe" cpu --interrupt-after 6 -- parec --raw --format=s16le --rate=44100 --channels=2 "$work/recording.raw")
        echo "pair $i parec: $line"
        cpu[parec]+="$(value cpu_s "$line") "
        audio[parec]+="$(awk -v b="$(stat -c %s "$work/recording.raw")" -v r=$monitor_bytes_per_second 'BEGIN { print b / r }') "
    done
    audio[library_play]=$(printf '6 %.0s' $(seq "$pairs"))
    audio[paplay]=${audio[library_play]}
    # Milliseconds of processor time per audio second, over all pairs.
    per_second() { awk -v c="${cpu[$1]}" -v a="${audio[$1]}" 'BEGIN { n = split(c, cs); split(a, as); for (i = 1; i <= n; i++) { tc += cs[i]; ta += as[i] } printf "%.2f", 1000 * tc / ta }'; }
    local lp pp lr pr
    lp=$(per_second library_play)
    pp=$(per_second paplay)
    lr=$(per_second library_record)
    pr=$(per_second parec)
    summary+=("| playback: processor ms per audio second | $lp | $pp (paplay) | $(awk -v a="$lp" -v b="$pp" 'BEGIN { printf "%.2fx", a / b }') |")
    summary+=("| recording: processor ms per audio second | $lr | $pr (parec) | $(awk -v a="$lr" -v b="$pr" 'BEGIN { printf "%.2fx", a / b }') |")
}

bench_latency() {
    local line lines
    echo "## command latency, $latency_count each"
    lines=$("$client" latency "$work/tone6.wav" "$latency_count") || { echo "sound_server_bench: the latency run failed" >&2; exit 1; }
    while read -r line; do
        echo "$line"
        summary+=("| $(value command "$line") during a $(value during "$line"): ms min / median / max | $(value min_ms "$line") / $(value median_ms "$line") / $(value max_ms "$line") | | |")
    done <<<"$lines"
}

bench_end_of_sound() {
    local rate player i line
    echo "## the end of a 0.5 s tone, closed on its notice"
    for rate in 44100 8000; do
        local -A missing=([library]="" [paplay]="")
        for i in $(seq "$end_runs"); do
            for player in library paplay; do
                line=$(heard "$player" "$work/end$rate.wav")
                echo "$rate Hz run $i $player: $line"
                missing[$player]+="$(value missing_ms "$line")"$'\n'
            done
        done
        summary+=("| 0.5 s tone at $rate Hz: ms missing min / median / max | $(spread <<<"${missing[library]%$'\n'}") | $(spread <<<"${missing[paplay]%$'\n'}") (paplay) | |")
    done
}

"$probe" tone "$work/tone6.wav" 6 "$frequency" 44100
"$probe" tone "$work/end44100.wav" 0.5 "$frequency" 44100
"$probe" tone "$work/end8000.wav" 0.5 "$frequency" 8000
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-pulseaudio}

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
servers=(pulse)
if [ -f "$root/scripts/pipewire-server.sh" ]; then servers+=(pipewire); fi
all_summaries=()
for server in "${servers[@]}"; do
    script=$root/scripts/$server-server.sh
    server_scripts=("$script")
    PULSE_SERVER=$(bash "$script" start "$work/server" | tail -n 1)
    export PULSE_SERVER
    echo "# $server server ($PULSE_SERVER)"
    summary=()
    bench_broken_playbacks
    bench_cpu
    bench_latency
    bench_end_of_sound
    bash "$script" stop "$work/server" >/dev/null
    server_scripts=()
    all_summaries+=("" "### $server" "" "| measure | library | peer | ratio |" "|---|---|---|---|" "${summary[@]}")
done

echo
echo "# summary: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), load average before the run $load_before, source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
printf '%s\n' "${all_summaries[@]}"
