#!/usr/bin/env bash
# Makes the test program's two sample sounds:
#   test_app/sounds/Test1.wav    a three-note chime (C5, E5, G5) with a soft attack and decay
#   test_app/sounds/Ansage.wav   a spoken German announcement
# Both are RIFF WAVE PCM, 22050 Hz, 16-bit, mono, between 1.5 and 4 seconds long.
#
#   bash tools/sounds/make_sample_sounds.sh [OUTPUT_DIR]
#
# Needs sox and espeak-ng (Debian: apt-get install -y sox espeak-ng). sox runs with -R, so its
# random numbers (dither) repeat and the same tools give the same bytes on every run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out_dir=${1:-$root/test_app/sounds}

RATE=22050
BITS=16
NOTE_LENGTH=1.9
ANNOUNCEMENT="Dies ist eine Ansage der Soundkomponente."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

require_tools() {
    local tool
    for tool in sox soxi espeak-ng; do
        command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
    done
}

# One note: the fundamental with its octave and twelfth (named so they stay in tune), a 15 ms
# rise, and a decay that the repeated linear fades bend into a soft, bell-like tail.
chime_note() {
    local fundamental=$1 octave=$2 twelfth=$3 start=$4 output=$5
    sox -R -n -r "$RATE" -b "$BITS" "$output" \
        synth "$NOTE_LENGTH" sine "$fundamental" sine "$octave" sine "$twelfth" \
        remix 1v0.7,2v0.22,3v0.08 \
        fade q 0.015 "$NOTE_LENGTH" "$NOTE_LENGTH" \
        fade t 0 "$NOTE_LENGTH" "$NOTE_LENGTH" \
        fade t 0 "$NOTE_LENGTH" "$NOTE_LENGTH" \
        pad "$start"
}

make_chime() {
    local output=$1
    chime_note C5 C6 G6 0 "$work/note1.wav"
    chime_note E5 E6 B6 0.3 "$work/note2.wav"
    chime_note G5 G6 D7 0.6 "$work/note3.wav"
    sox -R -m "$work/note1.wav" "$work/note2.wav" "$work/note3.wav" \
        -r "$RATE" -b "$BITS" -c 1 "$output" \
        reverb 25 50 60 norm -3
}

make_announcement() {
    local output=$1
    espeak-ng -v de -s 150 -w "$work/speech.wav" "$ANNOUNCEMENT"
    # Cut the synthesiser's leading and trailing silence, then give both ends a short pause.
    sox -R "$work/speech.wav" -r "$RATE" -b "$BITS" -c 1 "$output" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
        pad 0.15 0.25 norm -1
}

check_sound() {
    local file=$1
    local format
    format="$(soxi -t "$file") $(soxi -r "$file") $(soxi -b "$file") $(soxi -c "$file") $(soxi -e "$file")"
    if [ "$format" != "wav $RATE $BITS 1 Signed Integer PCM" ]; then
        echo "$0: $file has the format '$format'" >&2
        exit 1
    fi
    if ! awk -v d="$(soxi -D "$file")" 'BEGIN { exit !(d >= 1.5 && d <= 4) }'; then
        echo "$0: $file lasts $(soxi -D "$file") s, not 1.5 to 4 s" >&2
        exit 1
    fi
    echo "$file: $(soxi -D "$file") s, $format"
}

require_tools
mkdir -p "$out_dir"
make_chime "$out_dir/Test1.wav"
make_announcement "$out_dir/Ansage.wav"
check_sound "$out_dir/Test1.wav"
check_sound "$out_dir/Ansage.wav"
