#!/usr/bin/env bash
# The button "TonwerkDialog" opens the sound dialog; its play button plays Test1.wav, which
# arrives on the null sink's monitor.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

start_program dialog_play
form=$(wait_window '^TestForm$')
click "$form" test_app/TonwerkDlgTest.dfm TonwerkDialog
dialog=$(wait_window '^MCIPlayer$')
screenshot "$dialog" dialog

start_monitor
read -r panel_left panel_top < <(panel_offset)
click "$dialog" sound_frame/MCIFrameKomp.dfm ToolButtonPlay "$panel_left" "$panel_top"
until_deadline 30 "sound on the null sink's monitor" monitor_heard_sound
log "the monitor heard the playback (peak amplitude $(monitor_peak))"
finish
