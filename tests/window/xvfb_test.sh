#!/usr/bin/env bash
# One test of the live window under its own Xvfb server, with keys sent by xdotool (XTEST, to
# the focused window: there is no window manager) and pictures taken with ImageMagick's import.
#
#   xvfb_test.sh CASE PROGRAM
#
# SHOT_CHECK, INSPECTOR_CHECK and CLOSE_REQUEST name the helper tools built beside this script. On a failure
# the work directory with the pictures and logs is kept and named.
set -uo pipefail
# shellcheck source=../support/wait.sh
source "$(dirname "$0")/../support/wait.sh"
# shellcheck source=xvfb_window.sh
source "$(dirname "$0")/xvfb_window.sh"
# shellcheck source=xvfb_inspector.sh
source "$(dirname "$0")/xvfb_inspector.sh"

case_name=$1
program=$2
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/window_${case_name}.XXXXXX")
xvfb_pid=""
program_pid=""
keep=0

cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  if [ "$keep" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/stderr" ]; then
    echo "--- $name's standard error:" >&2
    cat "$work/stderr" >&2
  fi
  echo "(files kept in $work)" >&2
  keep=1
  exit 1
}

# In the sanitizer build, a program with a window loads D-Bus and Mesa, whose allocations for
# the life of the process LeakSanitizer reports as leaks (from unloaded modules, so they cannot
# be suppressed by name). Leaks stay checked in the unit tests and in the headless runs here.
window_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

case $case_name in
  Picture)
    picture_flow --scale 4
    ;;
  PictureSquareIntegers)
    picture_flow --scale 3 --no-aspect --integer
    ;;
  # Each present path by itself: SDL's OpenGL renderer, and our scaler into the window's
  # surface (which Xvfb's OpenGL, drawn on the CPU, makes the default).
  PictureGpu)
    picture_flow --scale 4 --renderer gpu
    ;;
  PictureSoftware)
    picture_flow --scale 4 --renderer software
    ;;
  PictureSquareIntegersGpu)
    picture_flow --scale 3 --no-aspect --integer --renderer gpu
    ;;
  PictureSquareIntegersSoftware)
    picture_flow --scale 3 --no-aspect --integer --renderer software
    ;;
  PictureVsyncSoftware)
    # The surface cannot wait for the refresh: one line says so, and frames go at deadlines.
    picture_flow --scale 2 --vsync --renderer software
    [ "$(grep -c -- '--vsync' "$work/stderr")" = 1 ] ||
      fail "no single line says that --vsync is not available on the surface"
    ;;
  PictureVsyncGpu)
    picture_flow --scale 2 --vsync --renderer gpu
    grep -q -- '--vsync' "$work/stderr" && fail "the renderer path said --vsync is not available"
    ;;

  # Scanlines in the window on each path, from 2.4 rows a line (640 x 480) and 3.75 (resized
  # to 1000 x 900): the gap rows darker, the line rows as they were, and the viewer's screenshots
  # still the raw frame, as the headless --png.
  CrtGpu | CrtSoftware)
    renderer=$(echo "${case_name#Crt}" | tr '[:upper:]' '[:lower:]')
    picture_flow --scale 2 --crt --renderer "$renderer"
    "$SHOT_CHECK" "$work/window_resized.png" "$flow_last_frame" "${paused_line[@]}" \
      >/dev/null 2>&1 && fail "the window with --crt shows the plain picture"
    ;;

  # The state line over an unchanged picture: the key probe's screen stays black, so the line
  # is put up and taken down over the same frame, which the window presents only for the
  # line's sake. It stays for two seconds after the last viewer key.
  StateLineGpu | StateLineSoftware)
    renderer=$(echo "${case_name#StateLine}" | tr '[:upper:]' '[:lower:]')
    start_xvfb
    headless_frames 0 0
    start_program --scale 3 --paused --renderer "$renderer" --screenshots "$work/shots"
    paused_at 0
    wait_for_window window_paused.png "$work/headless/000000.vga" "${paused_line[@]}"
    "$SHOT_CHECK" "$work/window_paused.png" "$work/headless/000000.vga" >/dev/null 2>&1 &&
      fail "the paused window shows no state line"
    take_viewer_shot
    [ "$shot_frame" = 0 ] || fail "--paused shows frame $shot_frame"
    key ctrl+F9
    # Gone two seconds after the last viewer key: the rows it covered show the frame again.
    wait_for_window window_resumed.png "$work/headless/000000.vga"
    key Escape
    wait_exit 10
    expect_exit 0 "exited with code 0"
    cmp -s "$work/shots/$name-000000.png" "$work/headless_png/000000.png" ||
      fail "the screenshot under the state line differs from the headless --png"
    ;;

  # The inspector's panel read back from the window (xvfb_inspector.sh).
  InspectorGpu | InspectorSoftware)
    inspector_case "$(echo "${case_name#Inspector}" | tr '[:upper:]' '[:lower:]')"
    ;;
  InspectorBufferGpu | InspectorBufferSoftware)
    inspector_buffer_case "$(echo "${case_name#InspectorBuffer}" | tr '[:upper:]' '[:lower:]')"
    ;;

  RendererChoice)
    # Xvfb's OpenGL is Mesa's, drawn on the CPU: left to itself the window takes the surface;
    # --renderer gpu and --renderer software choose, and SDL_RENDER_DRIVER names SDL's renderer.
    start_xvfb
    for choice in auto gpu software sdl-software; do
      args=(--scale 2)
      envs=(VGA_WINDOW_STATS="$work/stats_$choice")
      case $choice in
        gpu | software) args+=(--renderer "$choice") ;;
        sdl-software) envs+=(SDL_RENDER_DRIVER=software) ;;
      esac
      export "${envs[@]}"
      start_program "${args[@]}"
      sleep 0.5
      "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
      wait_exit 5
      expect_exit 0 "the window was closed"
      unset VGA_WINDOW_STATS SDL_RENDER_DRIVER
    done
    renderer_of() { sed -n 's/^renderer: //p' "$work/stats_$1"; }
    [[ $(renderer_of auto) == "window surface (OpenGL: "*llvmpipe* ||
       $(renderer_of auto) == "window surface (OpenGL: "*softpipe* ||
       $(renderer_of auto) == "window surface (OpenGL: "*swrast* ]] ||
      fail "on Xvfb the window drew with '$(renderer_of auto)', not the surface"
    [ "$(renderer_of gpu)" = opengl ] || fail "--renderer gpu drew with '$(renderer_of gpu)'"
    [ "$(renderer_of software)" = "window surface" ] ||
      fail "--renderer software drew with '$(renderer_of software)'"
    [ "$(renderer_of sdl-software)" = software ] ||
      fail "SDL_RENDER_DRIVER=software drew with '$(renderer_of sdl-software)'"
    ;;
  Cheerfire)
    picture_flow --scale 4 --time 12:34:56.78
    ;;
  CheerfireGpu)
    picture_flow --scale 4 --time 12:34:56.78 --renderer gpu
    ;;

  Keys)
    start_xvfb
    start_program --scale 2 --screenshots "$work/shots"
    # Keys typed in the first moments after the window appears can reach SDL with a wrong shift
    # state (seen under the sanitizer build: "a" arrived as "A"); let the window settle first.
    sleep 1
    # Viewer keys between the typed ones must leave no trace in the machine.
    key a shift+b Up KP_Enter ctrl+F12 ctrl+F9 ctrl+F9 F1 ctrl+F11 alt+Return alt+Return shift alt ctrl
    xdotool keydown x
    sleep 1.5
    xdotool keyup x
    key Escape
    wait_exit 10
    expect_exit 0 "exited with code 0"
    got=$(grep '^key ' "$work/stderr" | uniq -c | awk '{print $3 ($1 > 1 ? "+" : "")}' | tr '\n' ' ')
    want="1E61 3042 48E0 1C0D 3B00 2D78+ 011B "
    [ "$got" = "$want" ] || fail "keystrokes '$got', expected '$want' (+: repeated)"
    ;;

  Close)
    start_xvfb
    start_program --scale 2 --dump "$work/dump"
    sleep 0.5
    asked_ms=$(now_ms)
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    [ $((exit_ms - asked_ms)) -lt 1000 ] || fail "closing took $((exit_ms - asked_ms)) ms"
    dump_index_complete "$work/dump"
    ;;

  Destroyed)
    # Another client destroys the window: the run ends as if it were closed, every output whole.
    start_xvfb
    for renderer in software gpu; do
      start_program --scale 2 --renderer "$renderer" --dump "$work/dump_$renderer" \
        --video "$work/$renderer.mkv" --record-keys "$work/$renderer.keys"
      sleep 0.5
      xdotool windowclose "$window" || fail "cannot destroy the window"
      wait_exit 10
      expect_exit 0 "the window was closed"
      dump_index_complete "$work/dump_$renderer"
      [ -s "$work/$renderer.mkv" ] || fail "$renderer: no video after the window was destroyed"
      grep -q "^# run: " "$work/$renderer.keys" || fail "$renderer: no recording"
      [ -z "$(ls "$work" | grep partial)" ] || fail "$renderer: a partial file was left"
    done
    ;;

  Signals)
    start_xvfb
    start_program --scale 2 --dump "$work/dump_term" --record-keys "$work/term.keys"
    sleep 0.5
    kill -TERM "$program_pid"
    wait_exit 5
    expect_exit 143 "stopped by SIGTERM"
    dump_index_complete "$work/dump_term"
    # The recording is whole too, and replays the run to its last frame.
    frames=$(last_stderr_line | sed -E 's/.* after ([0-9]+) frames.*/\1/')
    grep -q -- "^# run: .* --frames $frames\$" "$work/term.keys" ||
      fail "the recording does not end its replay after $frames frames: $(cat "$work/term.keys")"
    [ -z "$(ls "$work" | grep partial)" ] || fail "the recording left a partial file"
    # Paused, the window waits for events; a signal still ends the run at once.
    start_program --scale 2 --dump "$work/dump_int"
    sleep 0.5
    key ctrl+F9
    wait_until 10 window_titled "$name (paused)" || fail "Ctrl+F9 did not pause the run"
    asked_ms=$(now_ms)
    kill -INT "$program_pid"
    wait_exit 5
    expect_exit 130 "stopped by SIGINT"
    [ $((exit_ms - asked_ms)) -lt 1000 ] || fail "SIGINT while paused took $((exit_ms - asked_ms)) ms"
    dump_index_complete "$work/dump_int"
    # A closed terminal: SIGHUP ends the run as SIGTERM does.
    start_program --scale 2 --dump "$work/dump_hup"
    sleep 0.5
    kill -HUP "$program_pid"
    wait_exit 5
    expect_exit 129 "stopped by SIGHUP"
    dump_index_complete "$work/dump_hup"
    ;;

  DisplayLost)
    # The X server dies under a running window, then a window is killed from outside: each
    # run ends with its own line and code 1, and every output is finished.
    start_xvfb
    start_program --scale 2 --dump "$work/dump_server" --video "$work/server.mp4"
    sleep 1
    kill "$xvfb_pid"
    xvfb_pid=""
    wait_exit 5
    expect_exit 1 "the display went away"
    dump_index_complete "$work/dump_server"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
      -of csv=p=0 "$work/server.mp4") || fail "the video of the lost display does not play"
    rows=$(( $(wc -l <"$work/dump_server/index.tsv") - 1 ))
    [ "$frames" -gt 0 ] && [ "$frames" = "$rows" ] ||
      fail "the video of the lost display holds $frames frames, the dump $rows"
    [ -z "$(ls "$work" | grep partial)" ] || fail "a .partial video stayed behind"
    start_xvfb
    start_program --scale 2 --dump "$work/dump_killed"
    sleep 1
    xdotool windowkill "$window"
    wait_exit 5
    expect_exit 1 "the display went away"
    dump_index_complete "$work/dump_killed"
    ;;

  NoDisplay)
    for display in unset ":9999"; do
      started=$(now_ms)
      if [ "$display" = unset ]; then
        timeout 5 env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS="$window_asan_options" "$program" >"$work/stdout" 2>"$work/stderr"
      else
        timeout 5 env -u WAYLAND_DISPLAY DISPLAY="$display" ASAN_OPTIONS="$window_asan_options" "$program" >"$work/stdout" 2>"$work/stderr"
      fi
      exit_code=$?
      took=$(( $(now_ms) - started ))
      [ "$exit_code" = 1 ] || fail "DISPLAY $display: exit code $exit_code, expected 1"
      [ "$(wc -l <"$work/stderr")" = 1 ] || fail "DISPLAY $display: more than one line"
      grep -q -- '--headless' "$work/stderr" || fail "DISPLAY $display: the line names no --headless"
      [ "$took" -lt 1000 ] || fail "DISPLAY $display: took $took ms"
    done
    ;;

  StartAt)
    # Through to frame 300 without waiting, then held there: the window shows exactly that
    # frame, and the run goes on live from it when resumed.
    start_xvfb
    headless_frames 300 300
    start_program --scale 2 --start-at 300f --paused --screenshots "$work/shots"
    paused_at 300
    wait_for_window window_start_at.png "$work/headless/000300.vga" "${paused_line[@]}"
    take_viewer_shot
    [ "$shot_frame" = 300 ] || fail "--start-at 300f --paused shows frame $shot_frame"
    [ "$(xdotool getwindowname "$window")" = "$name (paused)" ] ||
      fail "the title does not say paused: $(xdotool getwindowname "$window")"
    resumed_ms=$(now_ms)
    key ctrl+F9
    # Live until the run has gone half a second on.
    while [ "$shot_frame" -lt 335 ]; do
      [ $(($(now_ms) - resumed_ms)) -lt 30000 ] || fail "30 s after the resume, still at frame $shot_frame"
      take_viewer_shot
    done
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    frames=$(last_stderr_line | sed -E 's/.* after ([0-9]+) frames.*/\1/')
    # Paced from the resume: no more frames than its time since allows (a few for the
    # screenshots, each of which lets the run go on from its end).
    live_ms=$((exit_ms - resumed_ms))
    [ "$frames" -le $((301 + live_ms * 70086 / 1000000 + 5)) ] ||
      fail "$frames frames, $live_ms ms after the resume at frame 300: it raced"
    cmp -s "$work/shots/$name-000300.png" "$work/headless_png/000300.png" ||
      fail "the screenshot of frame 300 differs from the headless --png"
    # A run that ends before its start says so on its last line.
    ASAN_OPTIONS=$window_asan_options "$program" --start-at 300f --frames 100 \
      2>"$work/short.log" || fail "the run that ends before its start failed"
    grep -q "after 100 frames.*--start-at's frame 300 was never reached" "$work/short.log" ||
      fail "the end line does not say the start was never reached: $(tail -n 1 "$work/short.log")"
    ;;

  Seek)
    # Held at a frame, each seek key lands exactly on its target: forward by running on
    # without waiting, back (and one frame back, Ctrl+F7) by a fresh run from the start. Every
    # frame shown equals the headless run's frame of that number.
    start_xvfb
    expected=(200 550 1250 900 899 0)
    "$program" --headless --frames 1251 --png "$work/headless_png" 2>"$work/headless.log" ||
      fail "the headless run failed"
    for frame in "${expected[@]}"; do
      "$program" --headless --frames $((frame + 1)) --dump "$work/headless_$frame" \
        --dump-frames "$frame-$frame" 2>"$work/headless.log" || fail "the headless run failed"
    done
    # held_at N: waits until the window shows frame N held, then takes the viewer's screenshot.
    held_at() {
      paused_at "$1"
      wait_for_window "window_$1.png" "$(printf '%s/headless_%d/%06d.vga' "$work" "$1" "$1")" \
        "${paused_line[@]}"
      take_viewer_shot
    }
    start_program --scale 2 --start-at 200f --paused --screenshots "$work/shots"
    held_at 200
    key ctrl+Right
    held_at 550
    key ctrl+Right ctrl+Right
    held_at 1250
    key ctrl+Left
    held_at 900
    key ctrl+F7
    held_at 899
    key ctrl+Home
    held_at 0
    shots=$(ls "$work/shots" | grep -v -- '-4x3' | sed -E 's/.*-0*([0-9]+)\.png$/\1/' | sort -n | xargs)
    [ "$shots" = "0 200 550 899 900 1250" ] || fail "the seeks were held at frames $shots"
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    for frame in "${expected[@]}"; do
      printf -v file '%06d.png' "$frame"
      cmp -s "$work/shots/$name-$file" "$work/headless_png/$file" ||
        fail "the window held at frame $frame differs from the headless frame"
    done
    ;;

  PartSeek)
    # Ctrl+Down and Ctrl+Up land where the parts of the show begin, as a headless run's
    # --events names them: on by running on, back by a fresh run; the state line names the part.
    start_xvfb
    "$program" --headless --frames 200 --time 12:00:00 --events "$work/parts.tsv" \
      2>"$work/headless.log" || fail "the headless run failed"
    # The frames where a part begins (its words before a comma change).
    mapfile -t starts < <(awk -F'\t' 'NR > 1 { part = $NF; sub(/,.*/, "", part)
      if (part != last) print $1; last = part }' "$work/parts.tsv")
    [ "${#starts[@]}" -ge 4 ] || fail "the headless run has ${#starts[@]} parts"
    held_at() {
      "$program" --headless --frames $(($1 + 1)) --dump "$work/headless_$1" \
        --dump-frames "$1-$1" 2>>"$work/headless.log" || fail "the headless run failed"
      paused_at "$1"
      wait_for_window "window_$1.png" "$(printf '%s/headless_%d/%06d.vga' "$work" "$1" "$1")" \
        "${paused_line[@]}"
      take_viewer_shot
      [ "$shot_frame" = "$1" ] || fail "held at frame $shot_frame, not at $1"
    }
    start_program --scale 2 --start-at 140f --paused --screenshots "$work/shots"
    held_at 140
    key ctrl+Down
    held_at "${starts[1]}"
    key ctrl+Down ctrl+Down
    held_at "${starts[3]}"
    # At a part's first frame, back to the part before; inside one, to its own first frame.
    key ctrl+Up
    held_at "${starts[2]}"
    key ctrl+F10
    held_at $((starts[2] + 1))
    key ctrl+Up
    held_at "${starts[2]}"
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    ;;

  RecordReplay)
    # A live run's keys, recorded, replay it headless to the same frames and the same end.
    # A seek back forgets what was typed after its target.
    start_xvfb
    start_program --scale 2 --record-keys "$work/keys.txt" --screenshots "$work/shots"
    sleep 0.5
    key a
    sleep 0.3
    key ctrl+Left
    sleep 1
    key b
    sleep 0.4
    take_viewer_shot
    sleep 0.3
    key Escape
    wait_exit 10
    expect_exit 0 "exited with code 0"
    live_end=$(last_stderr_line | sed -E 's/.* after ([0-9]+ frames).*/\1/')
    last_stderr_line | grep -q "key events recorded in $work/keys.txt" ||
      fail "the end line does not name the recording"
    grep -q '^# run: --time [0-9:.]* --speed 1 --memory 640 --heap [0-9]*$' "$work/keys.txt" ||
      fail "the recording's header: $(head -n 2 "$work/keys.txt")"
    grep -q '^b:down@[0-9]*f$' "$work/keys.txt" || fail "b was not recorded"
    grep -q '^esc:down@[0-9]*f$' "$work/keys.txt" || fail "Esc was not recorded"
    ! grep -q '^a:' "$work/keys.txt" || fail "a, typed before the seek back, is still recorded"
    "$program" --headless --keys "@$work/keys.txt" --png "$work/replay" 2>"$work/replay.log" ||
      fail "the replay failed: $(tail -n 1 "$work/replay.log")"
    replay_end=$(tail -n 1 "$work/replay.log" | sed -E 's/.* after ([0-9]+ frames).*/\1/')
    [ "$replay_end" = "$live_end" ] || fail "the live run ended after $live_end, the replay after $replay_end"
    cmp -s "$work/shots/$newest_shot" "$work/replay/$(echo "$newest_shot" | sed -E 's/.*-//')" ||
      fail "the screenshot $newest_shot differs from the replay's frame"
    ;;

  RunToEnd)
    # Ctrl+End runs on without waiting to where the show stands still at its closing line,
    # waiting for a key; a key then ends it.
    start_xvfb
    "$program" --headless --frames 1400 --png "$work/headless_png" 2>"$work/headless.log" ||
      fail "the headless run failed"
    # Where the headless run's picture has stood still for 211 frames: where the run stops.
    stop_frame=$( (cd "$work/headless_png" && md5sum -- *.png) | awk '
      { frame = $2; sub(/\.png$/, "", frame); frame += 0
        same = ($1 == last) ? same + 1 : 0; last = $1
        if (same == 211) { print frame; exit } }')
    [ -n "$stop_frame" ] || fail "the headless run's picture never stood still for 211 frames"
    start_program --scale 2 --paused --screenshots "$work/shots"
    key ctrl+End
    paused_at "$stop_frame"
    "$program" --headless --frames $((stop_frame + 1)) --dump "$work/headless" \
      --dump-frames "$stop_frame-$stop_frame" 2>>"$work/headless.log" || fail "the headless run failed"
    wait_for_window window_end.png "$(printf '%s/headless/%06d.vga' "$work" "$stop_frame")" \
      "${paused_line[@]}"
    take_viewer_shot
    # The picture of the closing line stands still from the first frame that shows it.
    still_from=$(( shot_frame - 211 ))
    cmp -s "$work/shots/$newest_shot" "$work/headless_png/$(printf '%06d' "$still_from").png" ||
      fail "held at frame $shot_frame, which is not 3 s into the closing line"
    previous=$(printf '%06d' $((still_from - 1)))
    ! cmp -s "$work/shots/$newest_shot" "$work/headless_png/$previous.png" ||
      fail "the picture stood still before frame $still_from"
    key ctrl+F9
    key space
    wait_exit 5
    expect_exit 0 "exited with code 0"
    ;;

  Stall)
    # A stopped process stands for a dragged window or a suspended laptop: afterwards the run
    # goes on at its own pace from where it was, instead of racing through the missed frames.
    start_xvfb
    export VGA_WINDOW_STATS="$work/stats"
    start_program --scale 2
    sleep 1
    kill -STOP "$program_pid"
    sleep 1.5
    kill -CONT "$program_pid"
    sleep 1
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    frames=$(last_stderr_line | sed -E 's/.* after ([0-9]+) frames.*/\1/')
    # From the start of the process, which no frame comes before.
    ran=$((exit_ms - program_started_ms))
    # Raced through, the run would have shown about ran x 70 frames; paced, 1.5 s fewer.
    limit=$(( (ran - 1000) * 70086 / 1000000 ))
    [ "$frames" -lt "$limit" ] || fail "$frames frames in $ran ms with a 1.5 s stall: it raced"
    grep -q '^reanchors: [1-9]' "$work/stats" || fail "no re-anchor: $(cat "$work/stats")"
    ;;

  FastForward)
    # Held, Ctrl+F11 lets frames go by without waiting for their deadlines; released, the
    # run is paced again from where it got to.
    start_xvfb
    start_program --scale 2
    sleep 0.5
    xdotool keydown ctrl F11
    sleep 1
    xdotool keyup F11 ctrl
    sleep 0.5
    "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
    wait_exit 5
    expect_exit 0 "the window was closed"
    frames=$(last_stderr_line | sed -E 's/.* after ([0-9]+) frames.*/\1/')
    ran=$((exit_ms - window_shown_ms))
    paced=$(( ran * 70086 / 1000000 ))
    [ "$frames" -gt $((paced + 200)) ] || fail "$frames frames in $ran ms: no fast-forward"
    ;;

  Blocksmoke)
    start_xvfb
    headless_frames 70 70
    start_program --scale 4
    # The start frame stays up for 144 retraces (about 2 s) from the first frame.
    wait_for_window window_start.png "$work/headless/000070.vga"
    xdotool keydown Escape
    wait_exit 10
    xdotool keyup Escape
    expect_exit 0 "exited with code 0"
    ;;

  Bannershow)
    start_xvfb
    start_program --scale 2
    sleep 3
    key space
    sleep 7
    kill -0 "$program_pid" 2>/dev/null || fail "$name ended on the key before its closing line"
    wait_exit 40
    expect_exit 0 "exited with code 0"
    ran=$((exit_ms - window_shown_ms))
    [ "$ran" -gt 12000 ] || fail "$name ended after $ran ms, before its closing line"
    ;;

  *)
    fail "no test case $case_name"
    ;;
esac
echo "PASS: $case_name"
