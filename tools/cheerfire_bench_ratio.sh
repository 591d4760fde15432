#!/usr/bin/env bash
# Runs the cheerfire frame benchmark and prints each benchmark's time as a ratio to the plain
# 64,000-byte copy measured in the same run (medians of a few repetitions).
# Usage: tools/cheerfire_bench_ratio.sh [build dir, default build/cheerfire]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/cheerfire}
bench="$build/bench/cheerfire/cheerfire_bench"
[[ -x $bench ]] || { echo "no $bench: build the cheerfire_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_min_time=0.3 \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
reference = median["BM_Copy64000Bytes"]
for name, ns in median.items():
    print(f"{name:32s} {ns:10.0f} ns  {ns / reference:6.2f} x the 64,000-byte copy")
PY
