#!/usr/bin/env bash
# Measures whole_run_bench of this tree against the same benchmark built from another commit
# (default: main), interleaved: the two executables take turns, ROUNDS times (default 7), each
# turn a repetition of every benchmark. Prints, for each benchmark, min / median / max of this
# tree's time over the other's, from the turns' medians.
#
#   bench/programs/compare_heads.sh [COMMIT] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
commit=${1:-main} rounds=${2:-7}
ours=build/release/bench/programs/whole_run_bench
[[ -x $ours ]] || { echo "compare_heads: build the release preset first" >&2; exit 1; }
other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
git archive "$commit" | tar -x -C "$other"
mkdir -p "$other/bench/programs"
cp bench/programs/whole_run_bench.cpp "$other/bench/programs/"
# Only this benchmark: the other tree need not have the sources of the others listed here.
cat >"$other/bench/programs/CMakeLists.txt" <<'LIST'
vga_add_benchmark(whole_run_bench whole_run_bench.cpp)
target_link_libraries(whole_run_bench PRIVATE blocksmoke_program cheerfire_program
                                              bannershow_program)
LIST
grep -q 'add_subdirectory(programs)' "$other/bench/CMakeLists.txt" ||
  printf '\nadd_subdirectory(programs)\n' >>"$other/bench/CMakeLists.txt"
(cd "$other" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" \
  --target whole_run_bench >/dev/null)
theirs=$other/build/release/bench/programs/whole_run_bench
run() { "$1" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, -v who="$2" '$1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); print who, name, $3 }'; }
for ((i = 0; i < rounds; i++)); do run "$ours" ours; run "$theirs" theirs; done |
  awk '{ t[$1, $2, ++n[$1, $2]] = $3; names[$2] = 1 }
    END { for (name in names) for (i = 1; i <= n["ours", name]; i++)
            print name, t["ours", name, i] / t["theirs", name, i] }' |
  sort -k1,1 -k2,2g |
  awk '{ r[$1, ++n[$1]] = $2; names[$1] = 1 }
    END { for (name in names) { k = n[name]
            printf "%-24s ours/theirs  min %.3f  median %.3f  max %.3f  (%d rounds)\n",
              name, r[name, 1], r[name, int((k + 1) / 2)], r[name, k], k } }' | sort
