# The window test's inspector case, sourced by xvfb_test.sh.
#
# The inspector beside the picture, held at a frame: the pointer over chosen pixels, the
# panel read back from the window against the headless dump of that frame (the byte, its
# entry's colour, the swatch outlined, the readout drawn), the last one clicked and pinned;
# the picture beside the panel whole, and the viewer's screenshot the frame alone.
#
# inspector_case RENDERER
inspector_case() {
  local renderer=$1
  "$program" --headless --frames 6 --dump "$work/headless" --png "$work/headless_png" \
    --dump-frames 5-5 2>"$work/headless.log" || fail "the headless run failed"
  # A screen wide enough for the 640-pixel picture and the panel's two columns beside it.
  start_xvfb_in "$work" 1600x1024 || fail "Xvfb did not start"
  start_program --scale 2 --inspect --start-at 5f --paused --renderer "$renderer" \
    --screenshots "$work/shots"
  # 640 x 480 of picture and the panel at 1:1 beside it.
  read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  [ "$width x $height" = "1312 x 480" ] || fail "the window with the panel is $width x $height"
  for at in "0 0" "123 45" "319 199 pin"; do
    read -r x y pin <<<"$at"
    read -r wx wy < <("$INSPECTOR_CHECK" --point "$width" "$height" 1 "$x" "$y")
    xdotool mousemove --window "$window" "$wx" "$wy"
    pinned=()
    if [ -n "$pin" ]; then
      xdotool click 1
      pinned=(--pinned)
    fi
    shot="panel_${x}_${y}.png"
    # The panel follows the pointer at the next look at the input: wait for it to show it.
    for _ in $(seq 100); do
      grab_window "$shot"
      "$INSPECTOR_CHECK" "$work/$shot" "$work/headless/000005.vga" 1 "$x" "$y" "${pinned[@]}" \
        >/dev/null 2>&1 && break
      sleep 0.05
    done
    "$INSPECTOR_CHECK" "$work/$shot" "$work/headless/000005.vga" 1 "$x" "$y" "${pinned[@]}" \
      >/dev/null 2>"$work/check.log" || fail "$(cat "$work/check.log")"
  done
  paused_at 5
  check_shot "$shot" "$work/headless/000005.vga" --panel-scale 1 "${paused_line[@]}"
  take_viewer_shot
  [ "$shot_frame" = 5 ] || fail "--start-at 5f --paused shows frame $shot_frame"
  cmp -s "$work/shots/$name-000005.png" "$work/headless_png/000005.png" ||
    fail "the viewer's screenshot with the inspector open is not the frame alone"
  # Ctrl+F8 puts the panel away and gives the window its width back.
  key ctrl+F8
  for _ in $(seq 100); do
    xdotool getwindowgeometry "$window" | grep -q 'Geometry: 640x480' && break
    sleep 0.05
  done
  xdotool getwindowgeometry "$window" | grep -q 'Geometry: 640x480' ||
    fail "Ctrl+F8 left the window at $(xdotool getwindowgeometry "$window" | grep Geometry)"
  "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
  wait_exit 5
  expect_exit 0 "the window was closed"
}

# The program's own buffer in the panel: cheerfire held at a frame, the fire canvas's tab
# clicked and then the frame's move on the event strip; the whole panel read back from the
# window against the panel worked out by a run of the program (PANEL_CHECK): the canvas's
# picture against its bytes through the palette, the rest pixel for pixel, the move's words
# with its source and destination among them. Then Ctrl+F6, one operation on: the panel of that
# state, with the strip's mark where the operation ended.
#
# inspector_buffer_case RENDERER
inspector_buffer_case() {
  local renderer=$1 time=12:34:56.78 frame=300 block=0
  start_xvfb_in "$work" 1600x1024 || fail "Xvfb did not start"
  start_program --scale 2 --inspect --time "$time" --start-at "${frame}f" --paused \
    --renderer "$renderer"
  # Clicks before the run is held would go to a frame on the way.
  wait_until 30 window_titled "$name (paused)" || fail "the window was not held at frame $frame"
  read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  read -r tab_x tab_y run_x run_y < <("$PANEL_CHECK" --points "$name" "$time" "$frame" "$block") ||
    fail "the panel check cannot hold $name at frame $frame"
  # The panel at 1:1 at the window's top right.
  local left=$((width - 672))
  xdotool mousemove --window "$window" $((left + tab_x)) "$tab_y" click 1
  xdotool mousemove --window "$window" $((left + run_x)) "$run_y" click 1
  for _ in $(seq 100); do
    grab_window panel.png
    "$PANEL_CHECK" "$work/panel.png" "$name" "$time" "$frame" "$block" 1 >/dev/null 2>&1 && break
    sleep 0.05
  done
  "$PANEL_CHECK" "$work/panel.png" "$name" "$time" "$frame" "$block" 1 "$work/panel_diff.png" \
    >/dev/null 2>"$work/check.log" || fail "$(cat "$work/check.log")"
  key ctrl+F6
  for _ in $(seq 100); do
    grab_window stepped.png
    "$PANEL_CHECK" "$work/stepped.png" "$name" "$time" "$frame" "$block" 1 --step >/dev/null 2>&1 &&
      break
    sleep 0.05
  done
  "$PANEL_CHECK" "$work/stepped.png" "$name" "$time" "$frame" "$block" 1 \
    "$work/stepped_diff.png" --step >/dev/null 2>"$work/check.log" || fail "$(cat "$work/check.log")"
  "$CLOSE_REQUEST" "$window" || fail "cannot ask the window to close"
  wait_exit 5
  expect_exit 0 "the window was closed"
}
