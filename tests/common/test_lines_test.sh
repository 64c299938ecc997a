#!/usr/bin/env bash
# scripts/test-lines.awk over what CTest prints: each test's line fits the width with its count,
# name, result and time; a test that did not pass keeps its full name; a start line goes; every
# other line (a failed test's output, the summary) stays as it was.
set -euo pipefail

awk_script=${1:?test-lines.awk}
fail() {
    echo "test_lines_test: FAIL: $*" >&2
    failures=$((failures + 1))
}
failures=0

long=Rates/PlaybackEnd.ClosedOnItsNoticeIsHeardToTheEnd/At44100HzAndThenSomeMoreWords.pipewire
pad() { printf '%s %s' "$1" "$(printf '.%.0s' $(seq 1 $((100 - ${#1}))))"; }
ctest_output=$(
    cat <<EOF
Test project /somewhere/build/default
        Start 731: mmsystem_sound.pulseaudio.start
  1/980 Test   #1: $(pad scripts.RuntimeDir)   Passed    0.06 sec
 12/980 Test  #12: $(pad "$long")   Passed  123.45 sec
 13/980 Test  #13: $(pad e2e.run_interrupt)***Skipped   0.01 sec
100/980 Test #100: $(pad "$long.fails")***Failed    2.28 sec
Running main() from ./googletest/src/gtest_main.cc
/somewhere/tests/mmsystem/PulseServerTests.cpp:159: Failure
101/980 Test #101: $(pad short.timeout)***Timeout 600.02 sec
102/980 Test #102: $(pad "$long.not_run")***Not Run   0.00 sec
103/980 Test #103: $(pad short.crash)***Exception: SegFault  0.30 sec

97% tests passed, 3 tests failed out of 980
	100 - $long.fails (Failed)
EOF
)

# case WIDTH: the lines as each kind must come out.
for width in 80 60; do
    out=$(awk -v width="$width" -f "$awk_script" <<<"$ctest_output")
    grep -q "Start" <<<"$out" && fail "$width: a start line is left"
    while IFS= read -r line; do
        [ "${#line}" -le "$width" ] || fail "$width: a passed or skipped test's line is ${#line} columns: '$line'"
    done < <(grep -E ' (Passed|Skipped) ' <<<"$out")
    for expected in \
        '^  1/980 scripts\.RuntimeDir \.+ Passed +0\.06 s$' \
        '^ 12/980 Rates/PlaybackEn.*\.\.\..*\.pipewire Passed +123\.45 s$' \
        '^ 13/980 e2e\.run_interrupt \.+ Skipped +0\.01 s$' \
        "^100/980 $long\\.fails \\*\\*\\*Failed 2\\.28 s\$" \
        '^101/980 short\.timeout \*\*\*Timeout 600\.02 s$' \
        "^102/980 $long\\.not_run \\*\\*\\*Not Run 0\\.00 s\$" \
        '^103/980 short\.crash \*\*\*Exception: SegFault 0\.30 s$'; do
        grep -qE "$expected" <<<"$out" || fail "$width: no line matches '$expected' in: $out"
    done
    for kept in 'Test project /somewhere/build/default' 'Running main() from ./googletest/src/gtest_main.cc' \
        '/somewhere/tests/mmsystem/PulseServerTests.cpp:159: Failure' '97% tests passed, 3 tests failed out of 980' \
        "	100 - $long.fails (Failed)"; do
        grep -qxF "$kept" <<<"$out" || fail "$width: the line '$kept' was changed or dropped"
    done
done

[ "$failures" -eq 0 ] && echo "test_lines_test: passed"
