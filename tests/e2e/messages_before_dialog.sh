#!/usr/bin/env bash
# Before the sound dialog exists, each transport button of the test form shows its own message box
# and nothing else happens; Return closes the box.
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

start_program messages_before_dialog
form=$(wait_window '^TestForm$')
screenshot "$form" test-form
# The program's icon resource is the window's icon (a 32 by 32 picture).
xprop -id "$form" _NET_WM_ICON | grep -q "32 x 32" || fail "the test form shows no program icon"

signatures=()
for button in ButtonLoad ButtonPlay Button1 ButtonRecord; do
    click "$form" test_app/TonwerkDlgTest.dfm "$button"
    box=$(wait_window "$message_box")
    log "$button: message box \"$(xdotool getwindowname "$box")\""
    screenshot "$box" "message-$button"
    signatures+=("$(identify -format '%#' "$screenshots/message-$button.png")")
    press_return "$box"
    wait_window_gone "$box"
done

# Four different texts make four different pictures.
[ "$(printf '%s\n' "${signatures[@]}" | sort -u | wc -l)" -eq 4 ] || fail "the four message boxes look alike"
[ -z "$(visible_windows '^MCIPlayer$')" ] || fail "a sound dialog appeared"
[ -z "$(other_windows "$form")" ] || fail "a window is still open besides the test form"
[ ! -e Default.wav ] || fail "a recording was saved"
finish
