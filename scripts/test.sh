#!/usr/bin/env bash
# Sets up, builds and runs every test: in the optimised build, in the sanitizer build, and the
# browser build in a real (headless) browser.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web web-test terminal-test
# The site and the browser tests' own packages first: the release tests drive the site.
scripts/web.sh
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
export VGA_REQUIRE_WEB=1
for preset in release sanitize; do
  echo "== $preset"
  scripts/build.sh "$preset"
  ctest --preset "$preset"
done
