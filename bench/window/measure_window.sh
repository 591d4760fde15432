#!/usr/bin/env bash
# Measures the live window under a private Xvfb server.
#
#   bench/window/measure_window.sh PROGRAM [SECONDS] [WINDOW OPTIONS...]
#     runs PROGRAM in a window for SECONDS of real time (default 60), ends it with SIGTERM and
#     prints what the window measured (VGA_WINDOW_STATS): frames presented, deadlines missed,
#     lateness and the host's CPU time.
#
#   bench/window/measure_window.sh --paths PROGRAM [SECONDS] [RUNS] [WINDOW OPTIONS...]
#     plays PROGRAM for windows of SECONDS (default 20) at 640 x 480 and 1280 x 960 on each
#     present path, RUNS rounds (default 5) with the paths interleaved within each round, and
#     prints per path and size the CPU % of one core taken by our process and by the X server
#     over the window, frames presented and frames more than one frame late: min/median/max.
#     Paths: gpu (SDL's OpenGL renderer), gpu-lp1 (the same with llvmpipe held to one thread),
#     sdl-soft (SDL's own software renderer), surface (our scaler into the window's surface).
#
#   bench/window/measure_window.sh --programs BEFORE AFTER [SECONDS] [RUNS] [WINDOW OPTIONS...]
#     the same figures for two builds of a program in their default window, interleaved
#     within each round: a change measured against the code before it.
set -euo pipefail
# shellcheck source=../../tests/support/wait.sh
source "$(dirname "$0")/../../tests/support/wait.sh"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  start_xvfb_in "$work" 1280x1024 || { echo "measure_window: Xvfb did not start" >&2; exit 1; }
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# CPU time of a process so far, user and system, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

if [ "${1:-}" != --paths ] && [ "${1:-}" != --programs ]; then
  program=$1
  seconds=${2:-60}
  shift $(( $# >= 2 ? 2 : 1 ))
  start_xvfb
  VGA_WINDOW_STATS="$work/stats" "$program" "$@" 2>"$work/stderr" &
  program_pid=$!
  sleep "$seconds"
  kill -TERM "$program_pid"
  wait "$program_pid" || true
  program_pid=""
  tail -n 1 "$work/stderr"
  cat "$work/stats"
  exit 0
fi

mode=$1
shift
paths=(gpu gpu-lp1 sdl-soft surface)
if [ "$mode" = --programs ]; then
  before=$1 after=$2
  shift 2
  paths=(before after)
  set -- "$after" "$@"
fi
program=$1
seconds=${2:-20}
runs=${3:-5}
shift $(( $# >= 3 ? 3 : $# ))
hz=$(getconf CLK_TCK)
scales=(2 4)
results="$work/results"
: >"$results"

# one_window PATH SCALE: one window of the path at the scale; appends a row to the results.
one_window() {
  local path=$1 scale=$2
  shift 2
  local env_args=() args=(--scale "$scale")
  case $path in
    gpu) args+=(--renderer gpu) ;;
    gpu-lp1) args+=(--renderer gpu); env_args+=(LP_NUM_THREADS=1) ;;
    sdl-soft) args+=(--renderer gpu); env_args+=(SDL_RENDER_DRIVER=software) ;;
    surface) args+=(--renderer software) ;;
    before) program=$before ;;
    after) program=$after ;;
  esac
  start_xvfb
  env "${env_args[@]}" VGA_WINDOW_STATS="$work/stats" "$program" "${args[@]}" "$@" \
    2>"$work/stderr" &
  program_pid=$!
  # The window's start (loading the OpenGL, the first frames) is left out of the CPU figures.
  sleep 1
  local p0 x0 p1 x1
  p0=$(cpu_ticks "$program_pid") x0=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  p1=$(cpu_ticks "$program_pid") x1=$(cpu_ticks "$xvfb_pid")
  kill -TERM "$program_pid"
  wait "$program_pid" || true
  program_pid=""
  stop_xvfb
  local presented late
  presented=$(awk '/^frames_presented:/ { print $2 }' "$work/stats")
  late=$(awk '/^late_over_one_frame:/ { print $2 }' "$work/stats")
  echo "$path $((320 * scale))x$((240 * scale)) $(( (p1 - p0) * 10000 / (hz * seconds) )) \
$(( (x1 - x0) * 10000 / (hz * seconds) )) $presented $late" >>"$results"
}

for run in $(seq "$runs"); do
  for scale in "${scales[@]}"; do
    for path in "${paths[@]}"; do
      one_window "$path" "$scale" "$@"
    done
  done
  echo "round $run of $runs done" >&2
done

# Rows: path size program_cpu x100 xserver_cpu x100 presented late.
echo "$runs windows of ${seconds} s each; CPU in % of one core; min/median/max"
printf '%-9s %-9s %-20s %-20s %-18s %s\n' path size "our process" "X server" presented late
for scale in "${scales[@]}"; do
  size="$((320 * scale))x$((240 * scale))"
  for path in "${paths[@]}"; do
    stat() {  # stat COLUMN DIVISOR: min/median/max of a column of this path and size
      awk -v p="$path" -v s="$size" -v c="$1" '$1 == p && $2 == s { print $c }' "$results" |
        sort -n | awk -v d="$2" '{ v[NR] = $1 } END {
          f = d == 1 ? "%d" : "%.1f"
          printf f "/" f "/" f, v[1] / d, v[int((NR + 1) / 2)] / d, v[NR] / d }'
    }
    printf '%-9s %-9s %-20s %-20s %-18s %s\n' "$path" "$size" "$(stat 3 100)" "$(stat 4 100)" \
      "$(stat 5 1)" "$(stat 6 1)"
  done
done
