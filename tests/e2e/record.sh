#!/usr/bin/env bash
# A recording started in the sound dialog and stopped with the test form's "Stop" is saved as
# Default.wav in the working directory, without a save dialog, in the panel's chosen format
# (stereo, 44100 Hz, 16 bit), and holds about the time between the two clicks (at least 60% of
# it: the clicks themselves, the start of the input device and the stop take some of it).
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

start_program record
form=$(wait_window '^TestForm$')
click "$form" test_app/TonwerkDlgTest.dfm TonwerkDialog
dialog=$(wait_window '^MCIPlayer$')

read -r panel_left panel_top < <(panel_offset)
click "$dialog" sound_frame/MCIFrameKomp.dfm ToolButtonRecord "$panel_left" "$panel_top"
recorded_from=$(date +%s.%N)
sleep 1  # the length of the recording, as a person would let it run
recorded_to=$(date +%s.%N)
click "$form" test_app/TonwerkDlgTest.dfm Button1
until_deadline 30 "Default.wav in $work" test -s "$work/Default.wav"

format="$(soxi -t Default.wav) $(soxi -c Default.wav) $(soxi -r Default.wav) $(soxi -b Default.wav) $(soxi -e Default.wav)"
length=$(soxi -D Default.wav)
clicked=$(awk -v from="$recorded_from" -v to="$recorded_to" 'BEGIN { printf "%.3f", to - from }')
log "Default.wav: $format, $length s; $clicked s between the record and the stop click"
[ "$format" = "wav 2 44100 16 Signed Integer PCM" ] || fail "Default.wav is $format"
awk -v held="$length" -v clicked="$clicked" 'BEGIN { exit !(held >= 0.6 * clicked) }' ||
    fail "Default.wav holds $length s of the $clicked s between the record and the stop click"
[ -z "$(other_windows "$form" "$dialog")" ] || fail "a window opened (a save dialog or a message)"
finish
