#!/usr/bin/env bash
# One entry for a fresh Debian machine:
#   tonwerk.sh test [--sanitize]   install what is missing, build, run the whole test suite
#   tonwerk.sh run                 install what is missing, build the test program, install its
#                                  sample sounds and start it (scripts/start-test-program.sh)
#   tonwerk.sh run example         the same for the example host program, which shows the sound
#                                  dialog with the position row on the sample sound Test1.wav
#   tonwerk.sh run qt-example      the same for the example Qt program, whose window holds the
#                                  panel as a Qt widget, on Test1.wav
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

usage() {
    echo "usage: $0 test [--sanitize] | run [example | qt-example]" >&2
    exit 2
}

preset() {
    if [ "${1:-}" = "--sanitize" ]; then
        echo sanitize
    elif [ "${CI:-}" = "true" ]; then
        echo ci
    else
        echo default
    fi
}

# The width of the test lines: 80 columns, or the terminal's where it is narrower.
columns() {
    local size=""
    if [ -t 0 ] && [ -t 1 ]; then size=$(stty size 2>/dev/null || true); fi
    local width=${size#* }
    if [ -n "$size" ] && [ "$width" -ge 40 ] && [ "$width" -lt 80 ]; then echo "$width"; else echo 80; fi
}

# build PRESET [TARGET...]: everything, or only the targets named.
build() {
    local p=$1
    shift
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    bash scripts/setup-debian.sh
    cmake --preset "$p"
    cmake --build --preset "$p" -j "$(nproc)" "${targets[@]}"
}

case "${1:-}" in
test)
    p=$(preset "${2:-}")
    build "$p"
    # One short line per test and the summary.
    ctest --preset "$p" -j "$(nproc)" | awk -v width="$(columns)" -f scripts/test-lines.awk
    ;;
run)
    p=$(preset)
    case "${2:-}" in
    "")
        build "$p" TonwerkDlgTest
        exec bash scripts/start-test-program.sh "build/$p"
        ;;
    example | qt-example)
        program=TonwerkPositionExample
        [ "$2" = example ] || program=TonwerkQtExample
        # The test program's target too: it knows where the sample sounds are installed.
        build "$p" "$program" TonwerkDlgTest
        exec bash scripts/start-test-program.sh "build/$p" "examples/$program" \
            "$(cat "build/$p/test_app/sample-sound-dir")/Test1.wav"
        ;;
    *)
        usage
        ;;
    esac
    ;;
*)
    usage
    ;;
esac
