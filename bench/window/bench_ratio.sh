#!/usr/bin/env bash
# Runs the window benchmark and prints each time as a ratio to the plain copy of the texture's
# bytes measured in the same run (medians of five repetitions).
# Usage: bench/window/bench_ratio.sh [build dir, default build/window]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/window}
bench="$build/bench/window/window_bench"
[[ -x $bench ]] || { echo "no $bench: build the window_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_min_time=0.3 \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
reference = median["BM_CopyTextureBytes"]
for name, ns in median.items():
    print(f"{name:28s} {ns:10.0f} ns  {ns / reference:6.2f} x the copy of 256,000 bytes")
PY
