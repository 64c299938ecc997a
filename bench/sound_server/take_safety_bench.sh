#!/usr/bin/env bash
# What keeping a recording's take safe costs, side by side with a build of the library from
# before it did, on a private PulseAudio server and a private PipeWire, in one run:
#   1. processor time per audio second of a recording (44.1 kHz 16-bit stereo, stopped, saved
#      and closed as the panel does), PAIRS pairs of RUN_SECONDS s, the two builds taking turns
#   2. syncs (fsync, fdatasync, sync_file_range, syncfs) per minute of a recording of 60 s, as
#      strace counts them
#   3. the time from kill -9 of a recording 5 s in to its recovered file: the start of a new
#      program that opens its first device, and the search that this open runs (KILLS times)
#   4. what the search itself takes with 0, 1 and 10 takes to find
#
#   take_safety_bench.sh BUILD_DIR BASE_BUILD_DIR
#
# BUILD_DIR and BASE_BUILD_DIR are built trees (the base needs its bench/sound_server programs
# only). Both record with their takes in the run's own folder (XDG_STATE_HOME, XDG_DATA_HOME and
# TMPDIR point there), on the same disk. Environment: PAIRS (6), RUN_SECONDS (30), KILLS (5), SERVERS
# ("pulse pipewire": each that has its scripts/NAME-server.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?BUILD_DIR}" && pwd)
base=$(cd "${2:?BASE_BUILD_DIR}" && pwd)
client=$build/bench/sound_server/tonwerk_sound_client
base_client=$base/bench/sound_server/tonwerk_sound_client
probe=$build/bench/sound_server/tonwerk_sound_probe
pairs=${PAIRS:-6}
seconds=${RUN_SECONDS:-30}
kills=${KILLS:-5}

for program in "$client" "$base_client" "$probe"; do
    [ -x "$program" ] || { echo "take_safety_bench: $program is missing; build the tree first" >&2; exit 1; }
done
command -v strace >/dev/null || { echo "take_safety_bench: strace is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tonwerk-take-bench.XXXXXX")
export XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
server_script=
server_dir=
recorders=()

cleanup() {
    local pid
    for pid in "${recorders[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    if [ -n "$server_script" ]; then bash "$server_script" stop "$server_dir" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

value() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2" | tail -n 1; }
spread() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f / %.2f / %.2f", v[1], m, v[NR] }'; }
per_second() { awk -v c="$1" -v a="$2" 'BEGIN { n = split(c, cs); split(a, as); for (i = 1; i <= n; i++) { tc += cs[i]; ta += as[i] } printf "%.3f", 1000 * tc / ta }'; }

# One recording by the client for the seconds, timed by the probe: "cpu_s=... recorded_frames=...".
timed_recording() {
    local line
    line=$("$probe" cpu -- "$1" record "$2" "$work/recording.wav" | tr '\n' ' ')
    [ "$(value exit "$line")" = 0 ] || { echo "take_safety_bench: $1 failed: $line" >&2; exit 1; }
    echo "$line"
}

bench_cpu() {
    local i which line
    local -A cpu=() audio=()
    echo "## processor time, $pairs pairs of $seconds s"
    for i in $(seq "$pairs"); do
        for which in staged base; do
            if [ "$which" = staged ]; then line=$(timed_recording "$client" "$seconds"); else line=$(timed_recording "$base_client" "$seconds"); fi
            echo "pair $i $which: $line"
            cpu[$which]+="$(value cpu_s "$line") "
            audio[$which]+="$(awk -v f="$(value recorded_frames "$line")" 'BEGIN { print f / 44100 }') "
        done
    done
    local staged_ms base_ms
    staged_ms=$(per_second "${cpu[staged]}" "${audio[staged]}")
    base_ms=$(per_second "${cpu[base]}" "${audio[base]}")
    summary+=("| recording: processor ms per audio second | $staged_ms | $base_ms | $(awk -v a="$staged_ms" -v b="$base_ms" 'BEGIN { printf "%.3fx", a / b }') |")
}

# The calls of the total line of strace -c, for syncs.
syncs_of() {
    local trace=$work/strace.txt
    strace -f -qq -c -o "$trace" -e trace=fsync,fdatasync,sync_file_range,syncfs "$1" record 60 "$work/synced.wav" >/dev/null
    awk '$NF == "total" { calls = $4 } END { print calls + 0 }' "$trace"
}

bench_syncs() {
    local staged base_count
    echo "## syncs in 60 s of recording"
    staged=$(syncs_of "$client")
    base_count=$(syncs_of "$base_client")
    echo "staged: $staged, base: $base_count"
    summary+=("| syncs per minute of recording (a 60 s recording, stopped and saved) | $staged | $base_count | |")
}

# Starts a recording that runs until it is killed; its pid in recorders.
start_recorder() {
    "$client" record 3600 "$work/never.wav" >/dev/null &
    recorders+=($!)
}

kill_recorders() {
    local pid
    for pid in "${recorders[@]}"; do kill -9 "$pid"; done
    for pid in "${recorders[@]}"; do wait "$pid" 2>/dev/null || true; done
    recorders=()
}

bench_kill_to_recovered() {
    local i start end output line file spans=() searches=()
    echo "## from kill -9 to the recovered file, $kills times"
    for i in $(seq "$kills"); do
        rm -rf "$XDG_DATA_HOME"
        start_recorder
        sleep 5
        kill_recorders
        start=$(date +%s%N)
        output=$("$client" recover)
        end=$(date +%s%N)
        line=$(grep -v '^recovered_file=' <<<"$output")
        file=$(sed -n 's/^recovered_file=//p' <<<"$output")
        [ "$(value recovered "$line")" = 1 ] && [ -f "$file" ] ||
            { echo "take_safety_bench: nothing was recovered: $output" >&2; exit 1; }
        echo "run $i: $(( (end - start) / 1000 )) us: $line"
        spans+=("$(awk -v n=$((end - start)) 'BEGIN { print n / 1e6 }')")
        searches+=("$(awk -v u="$(value search_us "$line")" 'BEGIN { print u / 1000 }')")
    done
    summary+=("| kill -9 5 s into a recording to its recovered file: ms min / median / max | $(printf '%s\n' "${spans[@]}" | spread) | | |")
    summary+=("| the same: the search in the first open, ms min / median / max | $(printf '%s\n' "${searches[@]}" | spread) | | |")
}

bench_search() {
    local takes i line
    echo "## the search with takes to find"
    for takes in 0 1 10; do
        rm -rf "$XDG_DATA_HOME" "$XDG_STATE_HOME"
        for i in $(seq "$takes"); do start_recorder; done
        if [ "$takes" -gt 0 ]; then sleep 3; kill_recorders; fi
        line=$("$client" recover | grep -v '^recovered_file=')
        echo "$takes takes: $line"
        [ "$(value recovered "$line")" = "$takes" ] || { echo "take_safety_bench: $takes takes, found: $line" >&2; exit 1; }
        summary+=("| the search in the first open with $takes takes to find: ms | $(awk -v u="$(value search_us "$line")" 'BEGIN { printf "%.3f", u / 1000 }') | | |")
    done
}

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
all_summaries=()
for server in ${SERVERS:-pulse pipewire}; do
    [ -f "$root/scripts/$server-server.sh" ] || continue
    server_script=$root/scripts/$server-server.sh
    server_dir=$work/$server
    if ! PULSE_SERVER=$(bash "$server_script" start "$server_dir" | tail -n 1); then
        echo "take_safety_bench: the $server server did not start" >&2
        bash "$server_script" stop "$server_dir" >/dev/null 2>&1 || true
        server_script=
        continue
    fi
    export PULSE_SERVER
    echo "# $server server ($PULSE_SERVER)"
    summary=()
    bench_cpu
    bench_syncs
    bench_kill_to_recovered
    bench_search
    bash "$server_script" stop "$server_dir" >/dev/null
    server_script=
    all_summaries+=("" "### $server" "" "| measure | staged take | before (base build) | ratio |" "|---|---|---|---|" "${summary[@]}")
done

echo
echo "# summary: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average before the run $load_before, source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown), base build $base"
printf '%s\n' "${all_summaries[@]}"
