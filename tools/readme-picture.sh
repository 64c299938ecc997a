#!/usr/bin/env bash
# The README's picture of the panel, docs/panel.png: the screenshot that the suite draws of it
# (FrameScreenshotTest.PanelOnAFormIsDrawn, offscreen), taken anew from a build and copied.
#   bash tools/readme-picture.sh [BUILD]   (a built build folder; default build/default)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/default}
shot=$build/tests/sound_frame/screenshots/TonwerkFrameKomp.png
rm -f "$shot"
ctest --test-dir "$build" -R '^FrameScreenshotTest\.PanelOnAFormIsDrawn$' --output-on-failure >/dev/null
mkdir -p "$root/docs"
cp "$shot" "$root/docs/panel.png"
echo "docs/panel.png: $(identify -format '%wx%h' "$root/docs/panel.png" 2>/dev/null || echo drawn)"
