#!/usr/bin/env bash
# Sets up what is missing, builds and runs one demo program: in a window when a display answers,
# otherwise in this terminal when standard output is one, otherwise headless to a natural end of
# the program, writing PNG frames. It installs and builds only the programs (the demo preset, in
# build/demo): the tests, the benchmarks and the package are scripts/test.sh's and
# scripts/package.sh's.
#
#   scripts/demo.sh [PROGRAM] [PROGRAM OPTIONS...]
#
# VGA_DEMO_OUT=DIR   where the headless frames go (default: out/demo in the repository)
# VGA_DEMO_BUILD=DIR run the programs of this build tree as they are: no setup, no build
set -euo pipefail

programs=(blocksmoke cheerfire bannershow)
usage="usage: $0 [$(IFS='|'; echo "${programs[*]}")] [program options, see --help]"

# The name is checked before anything is installed, built or written, so a typo costs nothing.
program=blocksmoke
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  program=$1
  shift
  known=no
  for name in "${programs[@]}"; do [ "$program" = "$name" ] && known=yes; done
  if [ "$known" = no ]; then
    echo "demo: no program '$program'; the programs are: ${programs[*]}" >&2
    exit 2
  fi
fi

# Resolved before anything else so that a relative VGA_DEMO_OUT or VGA_DEMO_BUILD means the
# caller's directory. The script never changes directory: the program's own relative paths
# (--png, --video, --screenshots) then mean the caller's directory too.
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${VGA_DEMO_OUT:-$root/out/demo}")
if [ -n "${VGA_DEMO_BUILD:-}" ]; then
  build=$(realpath -m "$VGA_DEMO_BUILD")
else
  "$root/scripts/setup.sh" demo
  build=$root/build/demo
  [ -x "$build/$program/$program" ] ||
    echo "demo: building the programs into $build (the first time takes a few minutes)"
  # Quietly: the build's lines are shown only when it fails.
  log=$(mktemp)
  if ! "$root/scripts/build.sh" demo >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "demo: the build failed (its lines above)" >&2
    exit 1
  fi
  rm -f "$log"
fi
binary=$build/$program/$program
if [ ! -x "$binary" ]; then
  echo "demo: $binary is not built" >&2
  exit 1
fi

given() {  # given OPTION: true when the user's arguments hold OPTION, as "OPTION" or "OPTION=..."
  local arg
  for arg in "${user_args[@]}"; do
    case "$arg" in "$1" | "$1"=*) return 0 ;; esac
  done
  return 1
}
value_of() {  # value_of OPTION: the value the user's arguments give OPTION
  local i
  for ((i = 0; i < ${#user_args[@]}; i++)); do
    case "${user_args[i]}" in
      "$1"=*) echo "${user_args[i]#*=}" ;;
      "$1") echo "${user_args[i + 1]:-}" ;;
    esac
  done
}
user_args=("$@")

if given -h || given --help || given --version; then
  echo "$usage"
  exec "$binary" "$@"
fi
given --check-options && exec "$binary" "$@"

# check ARGS...: the program's own parser judges the whole command line the demo is about
# to run before the demo says a word about it: a bad option is the program's one line, exit 2.
check() {
  local status=0
  "$binary" --check-options "$@" || status=$?
  [ "$status" -eq 0 ] || exit "$status"
}

# A display that is set but has nothing behind it would end the window at once with exit 1.
x_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  command -v xdpyinfo >/dev/null || return 0  # nothing to ask with: let the window try
  timeout 5 xdpyinfo >/dev/null 2>&1
}
wayland_answers() {
  [ -n "${WAYLAND_DISPLAY:-}" ] || return 1
  local socket=$WAYLAND_DISPLAY
  [ "${socket#/}" != "$socket" ] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
  [ -S "$socket" ]
}

quit_hint() {
  case "$program" in
    blocksmoke) echo "demo: blocksmoke holds a still picture for 2 s before it moves; to quit, hold Esc (it looks once a step, so a tap can be missed) or close the window" ;;
    cheerfire) echo "demo: to quit cheerfire, press Esc (it fades out first) or close the window" ;;
    bannershow) echo "demo: bannershow plays for about 14 s and waits at its closing line; to quit, press any key or close the window" ;;
  esac
}

if ! given --headless; then
  if given --terminal || x_answers || wayland_answers; then
    check "$@"
    given --terminal || quit_hint
    exec "$binary" "$@"
  fi
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    why=""
    [ -z "${DISPLAY:-}" ] || why="DISPLAY=$DISPLAY does not answer"
    [ -z "${WAYLAND_DISPLAY:-}" ] || why="${why:+$why, }WAYLAND_DISPLAY=$WAYLAND_DISPLAY has no socket"
  else
    why="no display"
  fi
  # No display, but a terminal: the program plays in it.
  if [ -t 1 ]; then
    case "$program" in
      blocksmoke) how="after its 2 s still start, Esc ends it" ;;
      cheerfire) how="Esc ends it, after its fade" ;;
      bannershow) how="it plays for about 14 s, then a key ends it" ;;
    esac
    check --terminal "$@"
    echo "demo: $why; playing $program in this terminal (--terminal): $how; Ctrl+C stops it at once"
    exec "$binary" --terminal "$@"
  fi
else
  why="--headless"
fi

# Headless, each program is played to a point where it would naturally stop, and then ended
# with its own key, so the run closes with the program's own exit and its last pictures:
# frame numbers rather than seconds, because the key tests fall on exact frames.
case "$program" in
  # The start frame is held for 144 retraces and a step lasts 7, so step 199, the last of the
  # first cycle, is on screen from frame 1537; Esc held there is seen at the test before step 200.
  blocksmoke)
    keys=esc:down@1540f
    plan="its 2 s still start and one whole 200-step cycle, then Esc held (22 s)"
    ;;
  # Frame n shows the n-th composed picture and the 8-bit counter brings message 0 back at frame
  # 256; an Esc entering after frame 254 is read after picture 255 is copied, then the fade.
  cheerfire)
    keys=esc@254f
    plan="one whole cycle of its sixteen messages, then Esc and the fade to white and black (5.5 s)"
    ;;
  # The closing line is complete at frame 992 (14.2 s); the key waits in the BIOS queue until then.
  bannershow)
    keys=space@16
    plan="the whole show to its closing line, then a key (16 s)"
    ;;
esac

# CLI11 refuses an option given twice, so the user's own choices replace the demo's.
extra=()
given --headless || extra+=(--headless)
if given --keys || given --frames || given --seconds; then
  plan="until your own --keys, --frames or --seconds end it"
else
  extra+=(--keys "$keys")
fi
png=""
if given --png; then
  png=$(realpath -m "$(value_of --png)")
elif ! given --dump && ! given --video; then
  png=$out
  extra+=(--png "$png")
fi
check "${extra[@]}" "$@"
[ "$why" = --headless ] && why="" || why="$why; "
echo "demo: ${why}running $program headless in virtual time: $plan"

# Not exec: the frames' whereabouts are told after the program's own last line.
status=0
"$binary" "${extra[@]}" "$@" || status=$?
if [ "$status" -eq 0 ] && [ -n "$png" ]; then
  echo "demo: frames in $png/; into a 1280 x 960 video at the retrace rate:"
  # Converted with the BT.709 matrix and tagged with it, as --video does, so that players show
  # the frames' own colours.
  echo "  ffmpeg -framerate 125875/1796 -i $(printf %q "$png")/%06d.png -vf scale=1280:960:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p -crf 16 -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv $program.mp4"
  echo "  or in one step: $0 $program --video $program.mp4"
  command -v ffmpeg >/dev/null || echo "  (ffmpeg is not installed: apt-get install ffmpeg)"
fi
exit "$status"
