#!/usr/bin/env bash
# What the README points a reader to is there: its pictures (PNG files of the source tree), the
# files and folders of the source tree it names, and, for its ctest commands, the build of the
# test command (`bash scripts/tonwerk.sh test` builds the default preset on a user's machine;
# the ci preset only where CI=true).
#   references_test.sh README SOURCE_DIR
set -euo pipefail

readme=${1:?README.md}
source=${2:?the source tree}
failures=0
fail() {
    echo "references_test: FAIL: $*" >&2
    failures=$((failures + 1))
}

pictures=$(grep -oE '!\[[^]]*\]\([^)]+\)' "$readme" | sed -E 's/.*\(([^)]+)\)/\1/' || true)
[ -n "$pictures" ] || fail "the README shows no picture"
for picture in $pictures; do
    if [ ! -f "$source/$picture" ]; then
        fail "the picture $picture is not in the source tree"
    elif [ "$(head -c 8 "$source/$picture" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "the picture $picture is not a PNG file"
    fi
done

# Paths of the source tree, where a word begins: "scripts/tonwerk.sh", "`tests/host_program/`".
while read -r path; do
    [ -e "$source/$path" ] || fail "the README names $path, which is not in the source tree"
done < <(grep -oE '(^|[ `(])(scripts|tests|tools|docs|examples)/[A-Za-z0-9_./-]*[A-Za-z0-9_/]' "$readme" |
    sed -E 's/^[ `(]//' | sort -u)

while read -r preset; do
    [ "$preset" = default ] || fail "a ctest command of the README takes the preset '$preset', not the test command's build (default)"
done < <(grep -oE 'ctest +--preset +[A-Za-z0-9_-]+' "$readme" | awk '{ print $3 }')

[ "$failures" -eq 0 ] && echo "references_test: passed"
