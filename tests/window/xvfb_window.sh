# What the window tests do with the program under test, sourced by xvfb_test.sh: start it and
# find its window, send keys, take the window's pictures and the viewer's screenshots, each
# waited for until it shows what the run is at, and check them against a headless run.
# Uses work, name, program, fail and the helpers of ../support/wait.sh.

start_xvfb() { start_xvfb_in "$work" 1280x1024 || fail "Xvfb did not start"; }

# The program's window, once it is shown. xdotool's search ends at an X error when a window it
# looks at is destroyed meanwhile (another client's, on a busy machine): it is asked again.
window_found() {
  window=$(xdotool search --onlyvisible --name "^${name}( \(paused\))?\$" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# start_program ARGS...: runs the program in the background and waits for its window.
start_program() {
  program_started_ms=$(now_ms)
  ASAN_OPTIONS=$window_asan_options "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  wait_until 30 window_found || fail "no window named $name appeared"
  timeout 5 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  window_shown_ms=$(now_ms)
}

# wait_exit SECONDS: waits for the program to end; sets exit_code and exit_ms.
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_exit() {
  wait_until "$1" program_ended || fail "$name still runs after $1 s"
  wait "$program_pid"
  exit_code=$?
  exit_ms=$(now_ms)
  program_pid=""
}

window_titled() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

last_stderr_line() { tail -n 1 "$work/stderr"; }

expect_exit() {
  [ "$exit_code" = "$1" ] || fail "exit code $exit_code, expected $1"
  last_stderr_line | grep -q -- "$2" || fail "last line on stderr is '$(last_stderr_line)', expected '$2'"
}

key() { xdotool key --delay 40 "$@"; }

# The viewer's newest raw screenshot and its frame number, after waiting for the line that
# names it (written once both of its files are whole).
newest_shot=""
shots_said() { grep -c ": screenshot " "$work/stderr"; }
more_shots_said() { [ "$(shots_said)" -gt "$1" ]; }
take_viewer_shot() {
  local before
  before=$(shots_said)
  key ctrl+F12
  wait_until 30 more_shots_said "$before" || fail "the screenshot key wrote no file"
  newest_shot=$(grep ": screenshot " "$work/stderr" | tail -n 1 | sed -E 's/.*: screenshot (.*\.png) and .*/\1/')
  newest_shot=$(basename "$newest_shot")
  shot_frame=$(echo "$newest_shot" | sed -E 's/.*-0*([0-9]+)\.png$/\1/')
}


grab_window() { import -window "$window" "$work/$1" 2>>"$work/import.log" || fail "import could not take $1"; }

check_shot() {
  "$SHOT_CHECK" "$work/$1" "$2" "${@:3}" --diff "$work/$1.sampled.png" ||
    fail "$1 does not match the headless frame $(basename "$2")"
}

# wait_for_window SHOT FRAME ARGS...: takes the window as SHOT until it shows the headless FRAME
# as SHOT_CHECK with ARGS sees it: the window draws what the run is at in its own time.
window_shows() {
  import -window "$window" "$work/$1" 2>>"$work/import.log" &&
    "$SHOT_CHECK" "$work/$1" "$2" "${@:3}" --diff "$work/$1.sampled.png" >"$work/$1.check" 2>&1
}
wait_for_window() {
  wait_until 30 window_shows "$@" && return 0
  cat "$work/$1.check" >&2
  fail "$1 does not match the headless frame $(basename "$2") within 30 s"
}

# headless_frames FIRST LAST ARGS...: those frames of a headless run with ARGS, as
# $work/headless/NNNNNN.vga and $work/headless_png/NNNNNN.png.
headless_frames() {
  local first=$1 last=$2
  shift 2
  rm -rf "$work/headless" "$work/headless_png"
  "$program" --headless --frames $((last + 1)) --dump "$work/headless" --png "$work/headless_png" \
    --dump-frames "$first-$last" "$@" 2>"$work/headless.log" || fail "the headless run failed"
}

dump_index_complete() {
  local dir=$1
  local rows files
  rows=$(( $(wc -l <"$dir/index.tsv") - 1 ))
  files=$(ls "$dir" | grep -c '\.vga$')
  [ "$rows" -gt 0 ] && [ "$rows" = "$files" ] ||
    fail "--dump holds $files frames but its index $rows rows"
  [ -z "$(ls "$dir" | grep partial)" ] || fail "--dump left a partial file"
}

# What the state line says while the program is held at frame N: sets paused_line.
paused_line=()
paused_at() {
  # Frame n is handed over at tick (n + 1) x 2,873,600; a hundredth of a second is 2,014,000.
  local hundredths=$(( ($1 + 1) * 2873600 / 2014000 ))
  local time
  printf -v time '%d:%02d.%02d' $((hundredths / 6000)) $((hundredths / 100 % 60)) \
    $((hundredths % 100))
  local phase
  phase=$(phase_at "$1")
  paused_line=(--state-line "$name  $time  frame $1  paused${phase:+$'\n'$phase}")
}

# The part of the show frame N belongs to, as --events names it; none for the tests' probes.
phase_at() {
  case $name in blocksmoke | cheerfire | bannershow) ;; *) return 0 ;; esac
  "$program" --headless --frames $(($1 + 1)) --time 12:00:00 --events "$work/phase_events.tsv" \
    2>>"$work/headless.log" || fail "the headless run for the phase at frame $1 failed"
  tail -n 1 "$work/phase_events.tsv" | awk -F'\t' '{ print $NF }'
}

# Pause, screenshot, step, screenshot, resize; each picture checked against the headless run.
# Sets flow_last_frame to the dump of the frame the last pictures show.
flow_last_frame=""
picture_flow() {
  local program_args=("$@")
  start_xvfb
  start_program --screenshots "$work/shots" "${program_args[@]}"
  local shape=()
  for arg in "${program_args[@]}"; do
    case $arg in --no-aspect | --integer | --crt) shape+=("$arg") ;; esac
  done
  sleep 0.6
  key ctrl+F9
  take_viewer_shot
  local paused_frame=$shot_frame
  local last=$((paused_frame + 1))
  # The headless run takes the run's own options, not the window's.
  local run_args=() skip=0 arg
  for arg in "${program_args[@]}"; do
    if [ "$skip" = 1 ]; then
      skip=0
      continue
    fi
    case $arg in
      --scale | --renderer) skip=1 ;;
      --no-aspect | --integer | --crt | --vsync) ;;
      *) run_args+=("$arg") ;;
    esac
  done
  headless_frames "$paused_frame" "$last" "${run_args[@]}"
  local a b
  a=$(printf '%06d' "$paused_frame")
  b=$(printf '%06d' "$last")
  # All three pictures of the window are taken paused, under the state line.
  paused_at "$paused_frame"
  wait_for_window window_paused.png "$work/headless/$a.vga" "${shape[@]}" "${paused_line[@]}"
  key ctrl+F10
  paused_at "$last"
  wait_for_window window_stepped.png "$work/headless/$b.vga" "${shape[@]}" "${paused_line[@]}"
  take_viewer_shot
  [ "$shot_frame" = "$last" ] ||
    fail "one step from frame $paused_frame showed frame $shot_frame"
  # At the screen's corner, so that import sees the whole window.
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" 1000 900
  wait_for_window window_resized.png "$work/headless/$b.vga" "${shape[@]}" "${paused_line[@]}"
  # With no window manager, a move and resize can leave the keyboard focus elsewhere.
  timeout 5 xdotool windowfocus --sync "$window" || fail "cannot focus the window again"
  key ctrl+F9
  sleep 0.5
  key Escape
  wait_exit 10
  expect_exit 0 "exited with code 0"

  cmp -s "$work/shots/$name-$a.png" "$work/headless_png/$a.png" ||
    fail "the viewer's screenshot of frame $paused_frame differs from the headless --png"
  cmp -s "$work/shots/$name-$b.png" "$work/headless_png/$b.png" ||
    fail "the viewer's screenshot of frame $last differs from the headless --png"
  # The viewer's 4:3 screenshot is the raw frame: no scanlines, no state line.
  cp "$work/shots/$name-$a-4x3.png" "$work/viewer_4x3.png"
  check_shot viewer_4x3.png "$work/headless/$a.vga"
  flow_last_frame="$work/headless/$b.vga"
}

