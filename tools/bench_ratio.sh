#!/usr/bin/env bash
# Runs a Google Benchmark executable and prints each benchmark's median time as a ratio to a
# reference benchmark measured in the same run: the project states speed only as such ratios.
# Repetitions are interleaved at random, which keeps ratios steadier on a shared machine.
#
#   tools/bench_ratio.sh BENCH_EXECUTABLE REFERENCE_BENCHMARK [REPETITIONS]
#   tools/bench_ratio.sh build/release/bench/cheerfire/cheerfire_bench BM_Copy64000Bytes
set -euo pipefail
[[ $# -ge 2 ]] || { sed -n '2,6p' "$0" >&2; exit 2; }
bench=$1 reference=$2 repetitions=${3:-5}
[[ -x $bench ]] || { echo "bench_ratio: no executable $bench (build its target first)" >&2; exit 1; }
"$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=csv 2>/dev/null |
  awk -F, -v reference="$reference" '
    $1 ~ /_median"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      unit = $5; gsub(/"/, "", unit)
      scale = unit == "ns" ? 1 : unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1e9
      order[++n] = name; time[name] = $3 * scale
    }
    END {
      if (!(reference in time)) { print "bench_ratio: no benchmark " reference > "/dev/stderr"; exit 1 }
      for (i = 1; i <= n; i++) {
        printf "%-36s %12.0f ns %8.2f x %s\n", order[i], time[order[i]], time[order[i]] / time[reference], reference
      }
    }'
