#!/usr/bin/env bash
# The README's install table names every file that installing the build writes, and nothing else.
#   install_table_test.sh README BUILD_DIR
set -euo pipefail

readme=${1:?README.md}
build=${2:?the build folder}
here=$(dirname "${BASH_SOURCE[0]}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Everything, the sample sounds' folder too, lands below the scratch folder.
DESTDIR=$scratch/root cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
(cd "$scratch/root" && find . -type f -o -type l) | sed "s|^\./||; s|^${prefix#/}/||" >"$scratch/installed"

faults=$(awk -f "$here/install-table.awk" "$scratch/installed" "$readme")
if [ -n "$faults" ]; then
    echo "install_table_test: FAIL: $faults" >&2
    exit 1
fi
echo "install_table_test: the table names the $(wc -l <"$scratch/installed") installed files"
