#!/usr/bin/env bash
# How fast each --video-quality records a headless run, and how big its file is: cheerfire for
# 60 s of virtual time (4,205 frames), the levels interleaved round by round so that a drift in
# the machine's speed falls on all of them alike; a first round is a warm-up and not counted.
#
#   measure_video.sh [CHEERFIRE] [RUNS] [SECONDS]
#
# CHEERFIRE defaults to build/release/cheerfire/cheerfire, RUNS to 5, SECONDS to 60.
# Prints per level the wall time's min/median/max, the speed in times real time (virtual
# seconds over wall seconds, min/median/max) and the file's bytes per minute of video.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../../build/release/cheerfire/cheerfire}
runs=${2:-5}
seconds=${3:-60}
levels=(draft good best lossless)

work=$(mktemp -d "${TMPDIR:-/tmp}/measure_video.XXXXXX")
trap 'rm -rf "$work"' EXIT

extension() { [ "$1" = lossless ] && echo mkv || echo mp4; }

run_level() {
  local level=$1 out
  out="$work/$level.$(extension "$level")"
  local start end
  start=$(date +%s.%N)
  "$program" --headless --time 12:34:56.78 --seconds "$seconds" \
    --video "$out" --video-quality "$level" 2>"$work/stderr" ||
    { echo "$level failed: $(cat "$work/stderr")" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$work/$level.wall"
  stat -c %s "$out" >"$work/$level.bytes"
  rm -f "$out"
}

for round in $(seq 0 "$runs"); do
  for level in "${levels[@]}"; do
    run_level "$level"
    [ "$round" != 0 ] || : >"$work/$level.wall"
  done
done

# min median max of a column of numbers
spread() { sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }'; }

printf '%s, %s runs a level after a warm-up, %s s of virtual time each\n' \
  "$(basename "$program")" "$runs" "$seconds"
printf '%-9s %-22s %-22s %s\n' level 'wall s (min med max)' 'x real time (min med max)' \
  'MB a minute'
for level in "${levels[@]}"; do
  read -r wmin wmed wmax < <(spread <"$work/$level.wall")
  read -r smin smed smax < <(awk -v s="$seconds" '{ print s / $1 }' "$work/$level.wall" | spread)
  mb=$(awk -v b="$(cat "$work/$level.bytes")" -v s="$seconds" 'BEGIN { printf "%.0f", b * 60 / s / 1e6 }')
  printf '%-9s %-22s %-22s %s\n' "$level" "$wmin $wmed $wmax" "$smin $smed $smax" "$mb"
done
