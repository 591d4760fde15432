#!/usr/bin/env bash
# Sets up, builds and runs every test: in the optimised build, in the sanitizer build, and the
# browser build in a real (headless) browser; then the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web web-test terminal-test
# The site and the browser tests' own packages first: the release tests drive the site.
scripts/web.sh
# The browser tests' packages, anew only when the lock file has changed since they were put in.
lock_sum=$(sha256sum tests/web/package-lock.json | cut -d' ' -f1)
if [ "$(cat tests/web/node_modules/.vga-lock-sum 2>/dev/null)" != "$lock_sum" ]; then
  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  echo "$lock_sum" >tests/web/node_modules/.vga-lock-sum
fi
export VGA_REQUIRE_WEB=1
for preset in release sanitize; do
  echo "== $preset"
  scripts/build.sh "$preset"
  ctest --preset "$preset"
done
# Every parser of outside input under libFuzzer, half a minute each.
echo "== fuzz"
scripts/fuzz.sh 30
