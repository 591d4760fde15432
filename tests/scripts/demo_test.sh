#!/usr/bin/env bash
# scripts/demo.sh as a new user meets it, against an already-built tree.
#
#   demo_test.sh CASE BUILD_DIR
#
# BUILD_DIR holds <program>/<program>; it goes to demo.sh as VGA_DEMO_BUILD, so no case installs
# or builds anything. Exit 77 means a tool the case needs is missing (setup.sh installs it).
set -uo pipefail

case_name=$1
build_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
demo=$(cd "$here/../.." && pwd)/scripts/demo.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
skip() {
  echo "SKIP: $*"
  exit 77
}

# run_demo NAME ENV... -- ARGS...: runs demo.sh without a display unless ENV gives one; keeps
# NAME.out, NAME.err and the exit code in $status.
run_demo() {
  local name=$1
  shift
  local env_args=()
  while [ "$1" != -- ]; do
    env_args+=("$1")
    shift
  done
  shift
  # A run that never ends by itself is a failure of its own, not a hung test.
  timeout -k 5 200 env -u DISPLAY -u WAYLAND_DISPLAY VGA_DEMO_BUILD="$build_dir" \
    "${env_args[@]}" "$demo" "$@" </dev/null >"$name.out" 2>"$name.err"
  status=$?
}

expect_status() {  # expect_status NAME WANTED
  [ "$status" -eq "$2" ] || fail "$1: exit $status, wanted $2; stdout: $(cat "$1.out"); stderr: $(cat "$1.err")"
}
expect_in() {  # expect_in NAME FILE TEXT
  grep -qF -- "$3" "$2" || fail "$1: '$3' not in $2: $(cat "$2")"
}
frame_count() { find "$1" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l; }
mean() { identify -format '%[fx:mean]' "$1"; }  # 0 all black .. 1 all white

# A display number nobody serves: no socket and no answer.
dead_display() {
  local n
  for n in $(seq 9990 9999); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    timeout 5 xdpyinfo -display ":$n" >/dev/null 2>&1 && continue
    echo ":$n"
    return
  done
  skip "every display :9990-:9999 answers"
}

case "$case_name" in

BadName)
  # A copy of the script in a tree of its own, where setup and build only leave a mark and the
  # earlier frames sit in out/demo: a late name check would show in one or the other.
  mkdir -p tree/scripts tree/out/demo
  cp "$demo" tree/scripts/demo.sh
  for step in setup build; do
    printf '#!/bin/sh\necho %s >>"%s/called"\nexit 1\n' "$step" "$work" >"tree/scripts/$step.sh"
    chmod +x "tree/scripts/$step.sh"
  done
  touch tree/out/demo/000000.png tree/out/demo/notes.txt
  mkdir cwd
  snapshot() { (cd tree && find . -printf '%p %s %T@\n' | sort); }
  before=$(snapshot)
  names=(cheerfrie Cheerfire ../cheerfire blocksmoke/ "" "cheerfire bannershow")
  for name in "${names[@]}"; do
    (cd cwd && env -u VGA_DEMO_BUILD -u VGA_DEMO_OUT ../tree/scripts/demo.sh "$name" --headless \
      </dev/null >../bad.out 2>../bad.err)
    status=$?
    expect_status bad 2
    [ "$(wc -l <bad.err)" -eq 1 ] || fail "'$name': wanted one line, got: $(cat bad.err)"
    for program in blocksmoke cheerfire bannershow; do expect_in "'$name'" bad.err "$program"; done
    [ ! -s bad.out ] || fail "'$name': wrote to stdout: $(cat bad.out)"
  done
  [ ! -e called ] || fail "setup or build ran: $(tr '\n' ' ' <called)"
  after=$(snapshot)
  [ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after"))"
  [ -z "$(ls -A cwd)" ] || fail "wrote into the working directory: $(ls -A cwd)"
  ;;

NaturalEndings)
  # Each way of having no usable display gets the headless run, which each program ends itself
  # at its natural point with exit 0: the frame counts pin those points down.
  command -v identify >/dev/null || skip "no identify (imagemagick)"
  command -v xdpyinfo >/dev/null || skip "no xdpyinfo (x11-utils)"
  dead=$(dead_display) || exit 77
  mkdir -p runtime reused
  echo keep >reused/notes.txt
  # program | environment | frame directory | frames written (the last one the text mode the
  # program leaves) | the reason said
  cases=(
    "blocksmoke||blocksmoke-frames|1545|no display"
    "cheerfire|DISPLAY=$dead|cheerfire-frames|384|DISPLAY=$dead does not answer"
    "bannershow|WAYLAND_DISPLAY=wayland-dead XDG_RUNTIME_DIR=$work/runtime|reused|1123|WAYLAND_DISPLAY=wayland-dead has no socket"
  )
  for row in "${cases[@]}"; do
    IFS='|' read -r program environment dir frames reason <<<"$row"
    out=$work/$dir
    # shellcheck disable=SC2086  # the environment column is words on purpose
    run_demo "$program" VGA_DEMO_OUT="$dir" $environment -- "$program" --time 12:00:00.00
    expect_status "$program" 0
    expect_in "$program" "$program.out" "$reason"
    expect_in "$program" "$program.err" "the program exited with code 0"
    expect_in "$program" "$program.out" "-framerate 125875/1796 -i $out/%06d.png"
    [ "$(frame_count "$out")" -eq "$frames" ] ||
      fail "$program: $(frame_count "$out") frames in $out, wanted $frames"
    last=$(printf '%s/%06d.png' "$out" $((frames - 1)))
    if [ ! -f "$last" ] || [ "$(mean "$last")" != 0 ]; then
      fail "$program: $last is not the black text screen"
    fi
  done
  [ "$(cat reused/notes.txt 2>/dev/null)" = keep ] || fail "a file of the reused frame directory went"
  # The pictures that make each point natural.
  smoke=$(mean blocksmoke-frames/001543.png)  # step 199, the logo still on screen
  awk "BEGIN { exit !($smoke > 0.02) }" || fail "blocksmoke frame 1543 is dark ($smoke)"
  [ "$(mean cheerfire-frames/000318.png)" = 1 ] || fail "cheerfire's fade never reaches white"
  closing=$(mean reused/001121.png)  # only the grey closing line on black
  awk "BEGIN { exit !($closing > 0.005 && $closing < 0.1) }" ||
    fail "bannershow frame 1121 is not its closing line (mean $closing)"
  ;;

Options)
  # The user's options reach the program and replace the demo's own of the same kind, which
  # CLI11 would otherwise refuse as given twice.
  run_demo seconds VGA_DEMO_OUT=unused -- cheerfire --seconds 2 --png=mine
  expect_status seconds 0
  expect_in seconds seconds.err "stopped by the host after 140 frames"
  [ "$(frame_count mine)" -eq 140 ] || fail "--png=mine holds $(frame_count mine) frames, wanted 140"
  expect_in seconds seconds.out "$work/mine/"
  [ ! -e unused ] || fail "frames went to VGA_DEMO_OUT beside the user's --png"

  run_demo keys VGA_DEMO_OUT=keys-frames -- cheerfire --keys esc@10f --headless
  expect_status keys 0
  expect_in keys keys.err "the program exited with code 0 after 139 frames"

  # A first argument that is an option means the default program.
  run_demo default VGA_DEMO_OUT=default-frames -- --frames 3
  expect_status default 0
  expect_in default default.err "blocksmoke: stopped by the host after 3 frames"

  run_demo help -- bannershow --help
  expect_status help 0
  expect_in help help.out "usage: $demo"
  expect_in help help.out "--keys LIST"

  # A refused option is the program's own line and nothing else: the demo says nothing of a run
  # that never starts, and writes no frames.
  # arguments | the option the line names
  for row in "bannershow --frames 3 --bogus|--bogus" "cheerfire --frames x|--frames"; do
    IFS='|' read -r words named <<<"$row"
    # shellcheck disable=SC2086  # the words column is words on purpose
    run_demo bad VGA_DEMO_OUT=bad-frames -- $words
    expect_status bad 2
    expect_in "'$words'" bad.err "$named"
    [ "$(wc -l <bad.err)" -eq 1 ] || fail "'$words': wanted one line, got: $(cat bad.err)"
    [ ! -s bad.out ] || fail "'$words': the demo spoke of a run that never started: $(cat bad.out)"
    [ ! -e bad-frames ] || fail "'$words': a refused option still left bad-frames"
  done
  ;;

Window)
  # With a display that answers, the program gets the window and the user's options, and the
  # demo says how to quit it.
  command -v Xvfb >/dev/null || skip "no Xvfb"
  command -v xdpyinfo >/dev/null || skip "no xdpyinfo (x11-utils)"
  # shellcheck source=../support/wait.sh
  source "$here/../support/wait.sh"
  trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
  start_xvfb_in "$work" 1024x768 || { echo "FAIL: Xvfb did not start: $(cat xvfb.log)" >&2; exit 1; }
  # In the sanitizer build D-Bus and Mesa keep allocations for the life of a windowed process
  # that LeakSanitizer cannot be told about by name; the headless cases keep leaks checked.
  window_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # program | a word of how to quit it
  for row in "blocksmoke|hold Esc" "cheerfire|press Esc" "bannershow|any key"; do
    IFS='|' read -r program hint <<<"$row"
    run_demo "$program" DISPLAY="$DISPLAY" VGA_DEMO_OUT=window-frames \
      ASAN_OPTIONS="$window_asan_options" -- "$program" --frames 5
    expect_status "$program" 0
    expect_in "$program" "$program.out" "$hint"
    expect_in "$program" "$program.err" "stopped by the host after 5 frames"
  done
  expect_in blocksmoke blocksmoke.out "still picture for 2 s"
  [ ! -e window-frames ] || fail "a window run wrote frames"
  # A refused option: the program's line alone, no hint of how to quit a window never opened.
  run_demo bad DISPLAY="$DISPLAY" -- cheerfire --bogus
  expect_status bad 2
  [ ! -s bad.out ] || fail "bad option with a display: the demo spoke: $(cat bad.out)"
  ;;

Terminal)
  # No display but a terminal: the demo plays in it and says so in one line; Esc ends it.
  command -v tmux >/dev/null || skip "no tmux"
  socket=demo_test_$$
  trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
  cat >run.sh <<SCRIPT
env -u DISPLAY -u WAYLAND_DISPLAY VGA_DEMO_BUILD="$build_dir" COLORTERM=truecolor \
  VGA_DEMO_OUT="$work/frames" "$demo" cheerfire --time 12:00:00.00 2>"$work/terminal.err"
echo \$? >"$work/code"
exec sleep 600
SCRIPT
  tmux -L "$socket" -f /dev/null new-session -d -s demo -x 120 -y 40 "sh $work/run.sh"
  for _ in $(seq 200); do
    grep -q "Ctrl+C" <(tmux -L "$socket" capture-pane -p -t demo) && break
    sleep 0.05
  done
  sleep 0.5
  tmux -L "$socket" send-keys -t demo Escape
  for _ in $(seq 400); do
    [ -f code ] && break
    sleep 0.05
  done
  status=$(cat code 2>/dev/null || echo "none")
  # What the demo said stays on the normal screen, which the run gave back.
  tmux -L "$socket" capture-pane -p -t demo >terminal.out
  expect_status terminal 0
  [ "$(grep -c '^demo: ' terminal.out)" -eq 1 ] || fail "terminal: not one line from the demo: $(cat terminal.out)"
  expect_in terminal terminal.out "demo: no display; playing cheerfire in this terminal"
  expect_in terminal terminal.err "cheerfire: terminal: half blocks"
  expect_in terminal terminal.err "the program exited with code 0"
  [ ! -e frames ] || fail "terminal: the demo wrote frames"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $case_name"
