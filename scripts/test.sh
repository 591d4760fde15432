#!/usr/bin/env bash
# Sets up, builds and runs every test: in the optimised build, in the sanitizer build, and the
# browser build in a real (headless) browser; then the fuzz targets for a bounded time.
#
# Quiet while all goes well: one line for each build at its end (tests passed, browser cases,
# time), and one for the fuzz targets. A step that fails shows its output whole (a failed
# test's output, every line of it, and the list of what failed); the full logs stay in
# build/<preset>/test.log and build/fuzz.log.
set -euo pipefail
cd "$(dirname "$0")/.."

# step LOG COMMAND...: runs COMMAND with its output in LOG, shown whole only if it fails.
step() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "test: '$*' failed:" >&2
    cat "$log" >&2
    exit 1
  fi
}

mkdir -p build
scripts/setup.sh web web-test terminal-test
# The site and the browser tests' own packages first: the release tests drive the site.
step build/web.log scripts/web.sh
# The browser tests' packages, anew only when the lock file has changed since they were put in.
lock_sum=$(sha256sum tests/web/package-lock.json | cut -d' ' -f1)
if [ "$(cat tests/web/node_modules/.vga-lock-sum 2>/dev/null)" != "$lock_sum" ]; then
  step build/npm.log npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  echo "$lock_sum" >tests/web/node_modules/.vga-lock-sum
fi
export VGA_REQUIRE_WEB=1
status=0
for preset in release sanitize; do
  started=$(date +%s)
  step "build/$preset-build.log" scripts/build.sh "$preset"
  log=build/$preset/test.log
  # The browser test writes how many of its cases passed here (the release build runs it).
  export VGA_WEB_SUMMARY=$PWD/build/$preset/web-summary.txt
  web_summary=$VGA_WEB_SUMMARY
  rm -f "$web_summary"
  if ctest --preset "$preset" >"$log" 2>&1; then
    passed=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
    skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
    browser=$(cut -d' ' -f1 "$web_summary" 2>/dev/null || true)
    line="$preset: ${passed:-?} tests passed"
    [ "$skipped" = 0 ] || line+=" ($skipped skipped)"
    line+=", ${browser:-no} browser cases"
    echo "$line, $(($(date +%s) - started)) s"
  else
    status=1
    echo "$preset: tests failed; each failure's output whole, then the list:" >&2
    # ctest writes a failed test's output right after its result line, up to the next test's.
    awk '
      /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#/ { showing = 0 }
      /^ *[0-9]+\/[0-9]+ Test +#/ && !/ Passed / && !/\*\*\*Skipped/ { showing = 1 }
      /^The following tests FAILED:/ || /^[0-9]+% tests passed/ { showing = 1 }
      showing { print }' "$log" >&2
    echo "($preset's whole log: $log)" >&2
  fi
done
# Every parser of outside input under libFuzzer, half a minute each.
started=$(date +%s)
step build/fuzz.log scripts/fuzz.sh 30
echo "fuzz: $(grep -c '^fuzz: .*: [0-9]* inputs' build/fuzz.log || true) targets, 30 s each, no fault, $(($(date +%s) - started)) s"
exit "$status"
