#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and UBSan) and runs every fuzz
# target for a bounded time, from its seed corpus in tests/fuzz/corpus/. An input that crashes a
# target is put in tests/fuzz/crashes/<target>/, where every build's tests replay it from then
# on, and the script fails naming it.
#
#   fuzz.sh [SECONDS_EACH] [TARGET...]     (default 30 s each, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
scripts/setup.sh fuzz
scripts/build.sh fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in build/fuzz/tests/fuzz/*_fuzz; do
    name=$(basename "$binary")
    targets+=("${name%_fuzz}")
  done
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/new" "$work/$target/found"
  # New inputs go to a corpus of this run's own: the tree's seeds are only read.
  if build/fuzz/tests/fuzz/"${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$target/found/" \
    "$work/$target/new" "tests/fuzz/corpus/$target" >"$work/$target/log" 2>&1; then
    echo "fuzz: $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target/log" |
      grep -o '[0-9]*$') inputs in ${seconds} s, no fault"
    continue
  fi
  tail -n 40 "$work/$target/log" >&2
  mkdir -p "tests/fuzz/crashes/$target"
  for found in "$work/$target/found"/*; do
    [ -e "$found" ] || continue
    cp "$found" "tests/fuzz/crashes/$target/"
    echo "fuzz: $target: a fault; the input is kept as tests/fuzz/crashes/$target/$(basename "$found")" >&2
  done
  failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}: fix them, and commit the inputs with the fix" >&2
  exit 1
fi
