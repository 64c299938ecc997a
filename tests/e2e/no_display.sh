#!/usr/bin/env bash
# Without a display the test program says so in one line on stderr and exits with a non-zero
# status, instead of running with windows no one can see. Needs no display and no sound server.
set -euo pipefail
: "${TONWERK_PROGRAM:?the test program}"

fail() {
    echo "no_display: FAIL: $*" >&2
    exit 1
}

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# A generous bound: the program that runs unseen never ends by itself.
status=0
timeout --kill-after=10 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$TONWERK_PROGRAM" \
    >"$out" 2>"$err" </dev/null || status=$?

[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "still running after 60 s"
[ "$status" -ne 0 ] || fail "exit status 0"
[ "$status" -lt 128 ] || fail "ended by signal $((status - 128))"
[ ! -s "$out" ] || fail "wrote to stdout: $(cat "$out")"
lines=$(wc -l <"$err")
[ "$lines" -eq 1 ] || fail "$lines lines on stderr, not one: $(cat "$err")"
grep -qi 'display' "$err" || fail "the line does not speak of a display: $(cat "$err")"
echo "no_display: exit status $status, stderr: $(cat "$err")"
