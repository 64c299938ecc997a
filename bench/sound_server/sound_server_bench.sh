#!/usr/bin/env bash
# The library's sound path on a private sound server, side by side with the server's own clients
# (paplay, parec), in one run:
#   1. broken playbacks of a 6-second tone with every core busy (monitor recorded with parec)
#   2. processor time per audio second of playback (against paplay) and of recording (against parec,
#      and parecord writing a wave file), and of a recording what a 1 s run costs and what each
#      further second adds; and when the successful notice of the 6 s playback comes, against the
#      end of paplay's run
#   3. how long MCI_STOP, MCI_PAUSE and MCI_CLOSE take to return during a playback and a recording,
#      and MCI_SEEK during a playback (20 seeks in a row, as a drag of the position track bar)
#   4. how much of a 0.5-second tone is heard when the device is closed on its successful notice
#
#   sound_server_bench.sh [BUILD_DIR]     BUILD_DIR: a configured and built tree (default build/ci)
#
# The library plays once with each backend in BACKENDS (default "pulse sdl": libpulse, and SDL's
# driver for the server; TONWERK_AUDIO picks it), taking turns with the peer.
# Environment: RUNS (broken-playback runs per player, 10), PAIRS (processor-time pairs, 10),
# LATENCY_COUNT (measurements per command, 20), END_RUNS (0.5-second tones per player and rate, 5).
# SERVERS (default "pulse pipewire": each that has its scripts/NAME-server.sh). Results go to
# standard output; the summary comes last.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build/ci}" && pwd)
client=$build/bench/sound_server/tonwerk_sound_client
probe=$build/bench/sound_server/tonwerk_sound_probe
runs=${RUNS:-10}
pairs=${PAIRS:-10}
latency_count=${LATENCY_COUNT:-20}
end_runs=${END_RUNS:-5}
read -r -a backends <<<"${BACKENDS:-pulse sdl}"
frequency=440
monitor_bytes_per_second=$((44100 * 4))

for program in "$client" "$probe"; do
    [ -x "$program" ] || { echo "sound_server_bench: $program is missing; build the tree first" >&2; exit 1; }
done
for tool in paplay parec parecord pactl; do
    command -v "$tool" >/dev/null || { echo "sound_server_bench: $tool is missing (pulseaudio-utils)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tonwerk-sound-bench.XXXXXX")
server_script=
server_dir=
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
    if [ -n "$server_script" ]; then bash "$server_script" stop "$server_dir" >/dev/null 2>&1 || true; fi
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

# A player: a backend of the library, or paplay.
play() {
    case $1 in
    paplay) paplay "$2" ;;
    *) TONWERK_AUDIO=$1 "$client" play "$2" >/dev/null ;;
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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

# A summary row: the measure, one cell per backend, the peer's cell, then one ratio per backend
# when the cells are numbers to compare.
row() {
    local measure=$1 peer=$2 compare=$3
    shift 3
    local line="| $measure |" cell
    for cell in "$@"; do line+=" $cell |"; done
    line+=" $peer |"
    for cell in "$@"; do
        if [ "$compare" = yes ]; then line+=" $(ratio "$cell" "$peer") |"; else line+=" |"; fi
    done
    summary+=("$line")
}

bench_broken_playbacks() {
    local -A broken=() missing=()
    local i player line players=("${backends[@]}" paplay)
    for player in "${players[@]}"; do broken[$player]=0; missing[$player]=""; done
    start_load
    echo "## broken playbacks of a 6 s tone, $(nproc) cores busy"
    for i in $(seq "$runs"); do
        for player in "${players[@]}"; do
            line=$(heard "$player" "$work/tone6.wav")
            echo "run $i $player: $line"
            broken[$player]=$((broken[$player] + $(value broken "$line")))
            missing[$player]+="$(value missing_ms "$line")"$'\n'
        done
    done
    stop_load
    local counts=() spreads=()
    for player in "${backends[@]}"; do
        counts+=("${broken[$player]}/$runs")
        spreads+=("$(spread <<<"${missing[$player]%$'\n'}")")
    done
    row "broken playbacks of a 6 s tone, every core busy" "${broken[paplay]}/$runs" no "${counts[@]}"
    row "the same: ms missing min / median / max" "$(spread <<<"${missing[paplay]%$'\n'}")" no "${spreads[@]}"
}

# A timed command that failed would make its figure meaningless.
timed() {
    local line
    line=$("$probe" cpu "$@" | tr '\n' ' ')
    if [ "$(value exit "$line")" != 0 ]; then
        echo "sound_server_bench: $* failed: $line" >&2
        exit 1
    fi
    echo "$line"
}

# Milliseconds of processor time per audio second over all pairs: two lists of seconds.
per_second() { awk -v c="$1" -v a="$2" 'BEGIN { n = split(c, cs); split(a, as); for (i = 1; i <= n; i++) { tc += cs[i]; ta += as[i] } printf "%.2f", 1000 * tc / ta }'; }

# The mean of a list of seconds, in milliseconds.
mean_ms() { awk -v c="$1" 'BEGIN { n = split(c, cs); for (i = 1; i <= n; i++) t += cs[i]; printf "%.2f", 1000 * t / n }'; }

# Milliseconds of processor time per audio second that the long runs took beyond the short ones:
# lists of seconds of the long runs (processor, audio), then of the short runs.
per_further_second() {
    awk -v lc="$1" -v la="$2" -v sc="$3" -v sa="$4" 'BEGIN {
        n = split(lc, lcs); split(la, las); split(sc, scs); split(sa, sas)
        for (i = 1; i <= n; i++) { c += lcs[i] - scs[i]; a += las[i] - sas[i] }
        printf "%.2f", 1000 * c / a }'
}

# Within bench_cpu: the peer records for SECONDS into FILE, stopped with SIGINT; its audio seconds
# are what the file holds past a header of HEADER_BYTES.
#   peer_records PEER SECONDS FILE HEADER_BYTES FORMAT_OPTION
peer_records() {
    local peer=$1 seconds=$2 file=$3 header_bytes=$4 format=$5 line
    line=$(timed --interrupt-after "$seconds" -- "$peer" "$format" --format=s16le --rate=44100 --channels=2 "$file")
    echo "pair $i $peer $seconds s: $line"
    cpu[$peer$seconds]+="$(value cpu_s "$line") "
    audio[$peer$seconds]+="$(awk -v b="$(stat -c %s "$file")" -v h="$header_bytes" -v r=$monitor_bytes_per_second 'BEGIN { print (b - h) / r }') "
}

bench_cpu() {
    local -A cpu=() audio=() late=()
    local i line backend seconds
    echo "## processor time, $pairs pairs"
    for i in $(seq "$pairs"); do
        for backend in "${backends[@]}"; do
            line=$(TONWERK_AUDIO=$backend timed -- "$client" play "$work/tone6.wav")
            echo "pair $i $backend play: $line"
            cpu[play_$backend]+="$(value cpu_s "$line") "
            audio[play_$backend]+="6 "
            late[$backend]+="$(awk -v n="$(value notice_ms "$line")" 'BEGIN { print n - 6000 }')"$'\n'
        done
        line=$(timed -- paplay "$work/tone6.wav")
        echo "pair $i paplay: $line"
        cpu[paplay]+="$(value cpu_s "$line") "
        audio[paplay]+="6 "
        late[paplay]+="$(awk -v w="$(value wall_s "$line")" 'BEGIN { print 1000 * w - 6000 }')"$'\n'

        # A long and a short recording: what the short one costs is mostly the program's start,
        # the stream's set-up, the stop and the save.
        for seconds in 6 1; do
            for backend in "${backends[@]}"; do
                line=$(TONWERK_AUDIO=$backend timed -- "$client" record "$seconds" "$work/recording.wav")
                echo "pair $i $backend record $seconds s: $line"
                cpu[record${seconds}_$backend]+="$(value cpu_s "$line") "
                audio[record${seconds}_$backend]+="$(awk -v f="$(value recorded_frames "$line")" 'BEGIN { print f / 44100 }') "
            done
            peer_records parec "$seconds" "$work/recording.raw" 0 --raw
        done
        # The same peer writing a wave file, as the library does (its header takes 44 bytes).
        peer_records parecord 6 "$work/parecord.wav" 44 --file-format=wav
    done
    local plays=() records=() shorts=() further=() ends=()
    for backend in "${backends[@]}"; do
        ends+=("$(spread <<<"${late[$backend]%$'\n'}")")
        plays+=("$(per_second "${cpu[play_$backend]}" "${audio[play_$backend]}")")
        records+=("$(per_second "${cpu[record6_$backend]}" "${audio[record6_$backend]}")")
        shorts+=("$(mean_ms "${cpu[record1_$backend]}")")
        further+=("$(per_further_second "${cpu[record6_$backend]}" "${audio[record6_$backend]}" \
            "${cpu[record1_$backend]}" "${audio[record1_$backend]}")")
    done
    row "the end of a 6 s tone: ms past 6 s, min / median / max (library: MCI_PLAY to its notice; paplay: its run)" \
        "$(spread <<<"${late[paplay]%$'\n'}")" no "${ends[@]}"
    row "playback: processor ms per audio second (peer paplay)" "$(per_second "${cpu[paplay]}" "${audio[paplay]}")" yes "${plays[@]}"
    row "recording: processor ms per audio second (peer parec)" "$(per_second "${cpu[parec6]}" "${audio[parec6]}")" yes "${records[@]}"
    row "the same, a 1 s recording: processor ms of the whole run" "$(mean_ms "${cpu[parec1]}")" yes "${shorts[@]}"
    row "the same: processor ms per audio second past the 1 s run's" \
        "$(per_further_second "${cpu[parec6]}" "${audio[parec6]}" "${cpu[parec1]}" "${audio[parec1]}")" yes "${further[@]}"
    row "recording: processor ms per audio second (peer parecord writing a wave file)" \
        "$(per_second "${cpu[parecord6]}" "${audio[parecord6]}")" yes "${records[@]}"
}

bench_latency() {
    local -A cells=()
    local backend line lines key keys=()
    echo "## command latency, $latency_count each"
    for backend in "${backends[@]}"; do
        lines=$(TONWERK_AUDIO=$backend "$client" latency "$work/tone6.wav" "$latency_count") ||
            { echo "sound_server_bench: the latency run of $backend failed" >&2; exit 1; }
        while read -r line; do
            echo "$backend: $line"
            key="$(value command "$line") during a $(value during "$line")"
            if [ -z "${cells[$key]+set}" ]; then keys+=("$key"); fi
            cells[$key]+="$(value min_ms "$line") / $(value median_ms "$line") / $(value max_ms "$line")"$'\t'
        done <<<"$lines"
    done
    for key in "${keys[@]}"; do
        local values=()
        IFS=$'\t' read -r -a values <<<"${cells[$key]%$'\t'}"
        row "$key: ms min / median / max" "" no "${values[@]}"
    done
}

bench_end_of_sound() {
    local rate player i line
    echo "## the end of a 0.5 s tone, closed on its notice"
    for rate in 44100 8000; do
        local -A missing=()
        local players=("${backends[@]}" paplay) spreads=()
        for player in "${players[@]}"; do missing[$player]=""; done
        for i in $(seq "$end_runs"); do
            for player in "${players[@]}"; do
                line=$(heard "$player" "$work/end$rate.wav")
                echo "$rate Hz run $i $player: $line"
                missing[$player]+="$(value missing_ms "$line")"$'\n'
            done
        done
        for player in "${backends[@]}"; do spreads+=("$(spread <<<"${missing[$player]%$'\n'}")"); done
        row "0.5 s tone at $rate Hz: ms missing min / median / max" "$(spread <<<"${missing[paplay]%$'\n'}")" no "${spreads[@]}"
    done
}

"$probe" tone "$work/tone6.wav" 6 "$frequency" 44100
"$probe" tone "$work/end44100.wav" 0.5 "$frequency" 44100
"$probe" tone "$work/end8000.wav" 0.5 "$frequency" 8000
# SDL's driver for the server, when SDL is the backend.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-pulseaudio}

header="| measure |"
rule="|---|"
for backend in "${backends[@]}"; do header+=" library, $backend |"; rule+="---|"; done
header+=" peer (paplay, parec, parecord) |"
rule+="---|"
for backend in "${backends[@]}"; do header+=" $backend / peer |"; rule+="---|"; done

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
servers=()
for server in ${SERVERS:-pulse pipewire}; do
    if [ -f "$root/scripts/$server-server.sh" ]; then servers+=("$server"); fi
done
all_summaries=()
for server in "${servers[@]}"; do
    server_script=$root/scripts/$server-server.sh
    server_dir=$work/$server
    if ! PULSE_SERVER=$(bash "$server_script" start "$server_dir" | tail -n 1); then
        echo "sound_server_bench: the $server server did not start; measured without it" >&2
        bash "$server_script" stop "$server_dir" >/dev/null 2>&1 || true
        all_summaries+=("" "### $server" "" "The server did not start.")
        server_script=
        continue
    fi
    export PULSE_SERVER
    echo "# $server server ($PULSE_SERVER)"
    summary=()
    bench_broken_playbacks
    bench_cpu
    bench_latency
    bench_end_of_sound
    bash "$server_script" stop "$server_dir" >/dev/null
    server_script=
    all_summaries+=("" "### $server" "" "$header" "$rule" "${summary[@]}")
done

echo
echo "# summary: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), load average before the run $load_before, source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
printf '%s\n' "${all_summaries[@]}"
