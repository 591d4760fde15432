#!/usr/bin/env bash
# Sets up, builds and runs a demo: in a window when there is a display, otherwise headless for
# ten seconds of virtual time, writing PNG frames to out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
program=${1:-blocksmoke}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "build/release/$program/$program"
fi
echo "demo: no display; running $program headless for 10 s, frames in out/demo/"
rm -rf out/demo
"build/release/$program/$program" --headless --seconds 10 --png out/demo --dump-frames 0-
