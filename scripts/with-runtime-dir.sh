#!/usr/bin/env bash
# with-runtime-dir.sh DIR COMMAND [ARG...]: runs the command with a runtime folder for the user.
#
# Qt keeps per-user runtime files in XDG_RUNTIME_DIR and warns when it is unset (as it is on a
# machine without a login session: a container, an ssh session as root, CI). When it is unset,
# DIR becomes it, private to the user (mode 0700) as Qt requires; a set one is left as it is.
set -euo pipefail

dir=${1:?runtime folder}
shift
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -p "$dir"
    chmod 0700 "$dir"
    XDG_RUNTIME_DIR=$(cd "$dir" && pwd)
    export XDG_RUNTIME_DIR
fi
exec "$@"
