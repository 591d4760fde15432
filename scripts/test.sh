#!/usr/bin/env bash
# Sets up, builds and runs every test, in the optimised build and in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in release sanitize; do
  echo "== $preset"
  scripts/build.sh "$preset"
  ctest --preset "$preset"
done
