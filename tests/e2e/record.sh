#!/usr/bin/env bash
# A recording started in the sound dialog and stopped with the test form's "Stop" is saved as
# Default.wav in the working directory, without a save dialog, in the panel's chosen format
# (stereo, 44100 Hz, 16 bit).
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

start_program record
form=$(wait_window '^TestForm$')
click "$form" test_app/TonwerkDlgTest.dfm TonwerkDialog
dialog=$(wait_window '^MCIPlayer$')

read -r panel_left panel_top < <(panel_offset)
click "$dialog" sound_frame/MCIFrameKomp.dfm ToolButtonRecord "$panel_left" "$panel_top"
sleep 1  # the length of the recording, as a person would let it run
click "$form" test_app/TonwerkDlgTest.dfm Button1
until_deadline 30 "Default.wav in $work" test -s "$work/Default.wav"

format="$(soxi -t Default.wav) $(soxi -c Default.wav) $(soxi -r Default.wav) $(soxi -b Default.wav) $(soxi -e Default.wav)"
log "Default.wav: $format, $(soxi -D Default.wav) s"
[ "$format" = "wav 2 44100 16 Signed Integer PCM" ] || fail "Default.wav is $format"
[ -z "$(other_windows "$form" "$dialog")" ] || fail "a window opened (a save dialog or a message)"
finish
