#!/usr/bin/env bash
# with-sound-server.sh COMMAND [ARG...]: runs the command with PULSE_SERVER naming the private
# sound server that pulse-server.sh or pipewire-server.sh started in the folder
# TONWERK_SOUND_SERVER_DIR. The server's socket lies in a short folder that its start made (the
# server folder links to it), so the value is known only once the server runs. Without
# TONWERK_SOUND_SERVER_DIR (a test program listing its cases) the command runs as it is.
set -euo pipefail

if [ -n "${TONWERK_SOUND_SERVER_DIR:-}" ]; then
    dir=$TONWERK_SOUND_SERVER_DIR
    # shellcheck source-path=SCRIPTDIR source=sound-server-lib.sh
    . "$(dirname "${BASH_SOURCE[0]}")/sound-server-lib.sh"
    if ! PULSE_SERVER=$(server_value); then
        echo "with-sound-server: no sound server was started in $dir" >&2
        exit 1
    fi
    export PULSE_SERVER
fi
exec "$@"
