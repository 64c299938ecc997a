#!/usr/bin/env bash
# Starts the built test program (build folder as argument).
set -euo pipefail
build=${1:?build folder}
program="$build/test_app/TonwerkDlgTest"
if [ ! -x "$program" ]; then
    echo "The test program is not built yet ($program does not exist)."
    exit 1
fi
exec "$program"
