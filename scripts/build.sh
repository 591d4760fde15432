#!/usr/bin/env bash
# Configures and builds one preset: release (default), sanitize or demo (the programs alone).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
cmake --preset "$preset" >/dev/null
# Ninja's line for a build that had nothing to do says nothing a user needs.
cmake --build --preset "$preset" -j "$(nproc)" | { grep -v '^ninja: no work to do\.$' || true; }
