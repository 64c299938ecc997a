#!/usr/bin/env bash
# How long MCI_SEEK of a playing device takes to return, on each private sound server and with
# each backend of the library, for this build and, side by side in the same run, for a build of an
# earlier source (the seeks of tonwerk_sound_client latency: 20 in a row, 50 ms apart, 300 ms
# into a 6 s playback, as a drag of the position track bar makes them).
#
#   seek_bench.sh BUILD_DIR BASELINE_BUILD_DIR
#
# Environment: ROUNDS (runs per build, backend and server, taking turns; 3), SERVERS (default
# "pulse pipewire"), BACKENDS (default "pulse sdl"). The summary comes last.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
baseline=$(cd "$2" && pwd)
rounds=${ROUNDS:-3}
read -r -a backends <<<"${BACKENDS:-pulse sdl}"
probe=$build/bench/sound_server/tonwerk_sound_probe
for program in "$probe" "$build/bench/sound_server/tonwerk_sound_client" "$baseline/bench/sound_server/tonwerk_sound_client"; do
    [ -x "$program" ] || { echo "seek_bench: $program is missing; build the tree first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tonwerk-seek-bench.XXXXXX")
server_script=
server_dir=
cleanup() {
    if [ -n "$server_script" ]; then bash "$server_script" stop "$server_dir" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$probe" tone "$work/tone6.wav" 6 440 44100
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-pulseaudio}

# The milliseconds of every seek of the runs, one a line.
seeks() {
    local client=$1/bench/sound_server/tonwerk_sound_client
    TONWERK_AUDIO=$2 "$client" latency "$work/tone6.wav" 20 | sed -n 's/.*command=seek .*min_ms=\([^ ]*\) median_ms=\([^ ]*\) max_ms=\([^ ]*\).*/\1 \2 \3/p'
}

# Over the runs of "min median max" lines: the least minimum, the median of the medians, the
# largest maximum.
spread() {
    local lows medians highs
    lows=$(printf '%s\n' "$@" | cut -d ' ' -f 1 | sort -g | head -n 1)
    highs=$(printf '%s\n' "$@" | cut -d ' ' -f 3 | sort -g | tail -n 1)
    medians=$(printf '%s\n' "$@" | cut -d ' ' -f 2 | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    echo "$lows / $medians / $highs"
}

summary=("| server | backend | this build: ms min / median / max | baseline: ms min / median / max |" "|---|---|---|---|")
for server in ${SERVERS:-pulse pipewire}; do
    server_script=$root/scripts/$server-server.sh
    server_dir=$work/$server
    PULSE_SERVER=$(bash "$server_script" start "$server_dir" | tail -n 1)
    export PULSE_SERVER
    for backend in "${backends[@]}"; do
        now=() before=()
        for round in $(seq "$rounds"); do
            line=$(seeks "$build" "$backend"); echo "$server $backend round $round this build: $line"; now+=("$line")
            line=$(seeks "$baseline" "$backend"); echo "$server $backend round $round baseline: $line"; before+=("$line")
        done
        summary+=("| $server | $backend | $(spread "${now[@]}") | $(spread "${before[@]}") |")
    done
    bash "$server_script" stop "$server_dir" >/dev/null
    server_script=
done
echo
echo "# summary: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg), this build's source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
printf '%s\n' "${summary[@]}"
