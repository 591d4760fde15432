#!/usr/bin/env bash
# Sets up what is missing, builds the three programs for the browser into build/web/site/ (a
# static site: a page per program and an index with a picture of each) and, with --serve,
# serves it on 127.0.0.1.
#
#   scripts/web.sh [--serve [PORT]]
#
# Debian's emscripten works offline but needs to be told where Debian's python3 and node
# modules are; the preset sets both (EMSDK_PYTHON, NODE_PATH).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

serve=no
port=8000
case "${1:-}" in
  "") ;;
  --serve)
    serve=yes
    port=${2:-8000}
    ;;
  *)
    echo "usage: $0 [--serve [PORT]]" >&2
    exit 2
    ;;
esac

scripts/setup.sh web
# The page's encoders (its exports), as web/encoders/package-lock.json pins them; anew only when
# the lock file has changed since they were put in.
lock_sum=$(sha256sum web/encoders/package-lock.json | cut -d' ' -f1)
if [ "$(cat web/encoders/node_modules/.vga-lock-sum 2>/dev/null)" != "$lock_sum" ]; then
  npm ci --prefix web/encoders --no-audit --no-fund --loglevel=error
  echo "$lock_sum" >web/encoders/node_modules/.vga-lock-sum
fi
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"

# The index shows each program as it looks at a telling moment, drawn by the desktop build.
scripts/build.sh release >/dev/null
site=build/web/site
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
picture() {  # picture PROGRAM FRAME [OPTIONS...]
  local program=$1 frame=$2
  shift 2
  "build/release/$program/$program" --headless --frames $((frame + 1)) --dump-frames "$frame-$frame" \
    --png "$shots/$program" "$@" 2>/dev/null
  cp "$shots/$program/$(printf '%06d' "$frame").png" "$site/$program.png"
}
picture blocksmoke 700
picture cheerfire 210 --time 12:00:00.00
picture bannershow 600
echo "web: the site is in $root/$site/"

if [ "$serve" = yes ]; then
  echo "web: serving it at http://127.0.0.1:$port/ (Ctrl+C stops)"
  cd "$site"
  exec python3 -m http.server "$port" --bind 127.0.0.1
fi
