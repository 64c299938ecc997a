#!/usr/bin/env bash
# scripts/with-runtime-dir.sh: an unset XDG_RUNTIME_DIR becomes the given folder, made private to
# the user; a set one stays.
set -euo pipefail

script=$(cd "$(dirname "${1:?with-runtime-dir.sh}")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "runtime_dir_test: FAIL: $*" >&2
    exit 1
}
seen() { env -u XDG_RUNTIME_DIR "$@" bash "$script" "$dir" bash -c 'printf "%s" "${XDG_RUNTIME_DIR-unset}"'; }

# Unset: a new folder, mode 0700, named by its absolute path.
dir=$scratch/new/runtime
[ "$(cd "$scratch" && env -u XDG_RUNTIME_DIR bash "$script" new/runtime bash -c 'printf "%s" "$XDG_RUNTIME_DIR"')" = "$dir" ] ||
    fail "an unset runtime folder did not become the given one"
[ "$(stat -c %a "$dir")" = 700 ] || fail "a new runtime folder has mode $(stat -c %a "$dir")"

# Unset, and the folder exists open to others: it is made private.
dir=$scratch/open
mkdir -m 0755 "$dir"
[ "$(seen)" = "$dir" ] || fail "an existing folder was not taken"
[ "$(stat -c %a "$dir")" = 700 ] || fail "an existing runtime folder kept mode $(stat -c %a "$dir")"

# Empty counts as unset.
dir=$scratch/empty
[ "$(seen XDG_RUNTIME_DIR=)" = "$dir" ] || fail "an empty XDG_RUNTIME_DIR was kept"

# Set: kept, and the given folder is not made.
dir=$scratch/unused
[ "$(seen XDG_RUNTIME_DIR=/run/user/4711)" = /run/user/4711 ] || fail "a set XDG_RUNTIME_DIR was replaced"
[ ! -e "$dir" ] || fail "a folder was made although XDG_RUNTIME_DIR was set"

# The command's own status comes back.
status=0
bash "$script" "$scratch/status" bash -c 'exit 7' || status=$?
[ "$status" -eq 7 ] || fail "the command's status 7 came back as $status"
echo "runtime_dir_test: passed"
