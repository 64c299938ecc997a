#!/usr/bin/env bash
# Without a display a program whose windows are all it has (the test program, the example, the
# README's host program) says why in one line on stderr and exits with status 1, instead of
# running with windows no one can see or ending in Qt's abort: with neither DISPLAY nor
# WAYLAND_DISPLAY set, with a DISPLAY or WAYLAND_DISPLAY whose server does not answer (a stale
# one), and with QT_QPA_PLATFORM=xcb on such a DISPLAY. Needs no display and no sound server.
set -euo pipefail
: "${TONWERK_PROGRAM:?the program}"

fail() {
    echo "no_display: FAIL: $*" >&2
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A display number no X server has taken.
silent=90
while [ -e "/tmp/.X11-unix/X$silent" ] || [ -e "/tmp/.X$silent-lock" ]; do silent=$((silent + 1)); done

# case_without_display NAME VARIABLE=VALUE...: the program under exactly these display variables.
case_without_display() {
    local name=$1 status=0 lines
    shift
    # A generous bound: the program that runs unseen never ends by itself.
    timeout --kill-after=10 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$TONWERK_PROGRAM" \
        >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "$name: still running after 60 s"
    [ "$status" -eq 1 ] || fail "$name: exit status $status, not 1: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$name: wrote to stdout: $(cat "$scratch/out")"
    lines=$(wc -l <"$scratch/err")
    [ "$lines" -eq 1 ] || fail "$name: $lines lines on stderr, not one: $(cat "$scratch/err")"
    grep -qi 'display' "$scratch/err" || fail "$name: the line does not speak of a display: $(cat "$scratch/err")"
    echo "no_display: $name: exit status 1, stderr: $(cat "$scratch/err")"
}

case_without_display "no display variable"
case_without_display "an X server that does not answer" "DISPLAY=:$silent"
case_without_display "a Wayland compositor that does not answer" "XDG_RUNTIME_DIR=$scratch" "WAYLAND_DISPLAY=wayland-$silent"
case_without_display "neither of both answers" "DISPLAY=:$silent" "WAYLAND_DISPLAY=$scratch/wayland-$silent"
case_without_display "xcb chosen, its X server silent" "QT_QPA_PLATFORM=xcb" "DISPLAY=:$silent"
