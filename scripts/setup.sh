#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, if it is missing.
#
#   setup.sh [web] [web-test] [terminal-test] [bench-terminal] [plots]
# Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev libpng-dev libsdl2-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-data
  xvfb xdotool imagemagick x11-utils
  ffmpeg
  libchafa-dev tmux
  help2man file dpkg-dev lintian desktop-file-utils appstream man-db
)

# Groups beyond the desktop build, named on the command line: `setup.sh web` for the browser
# build, `setup.sh web-test` for its tests in a real browser, `setup.sh terminal-test` for the
# terminal front-end's tests in real terminal emulators under Xvfb, `setup.sh plots` for the
# plots of a run's events (tools/plot_events.py, tools/make_event_plots.sh).
for group in "$@"; do
  case $group in
    web) packages+=(emscripten python3 nodejs) ;;
    web-test)
      packages+=(chromium nodejs)
      # Node.js from elsewhere (NodeSource) brings its own npm, which Debian's npm conflicts with.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    terminal-test)
      # kitty draws with OpenGL: Mesa's llvmpipe under Xvfb. The terminals are given a font by
      # name, so that a cell's size in pixels is the same on every machine.
      packages+=(xterm kitty mlterm libgl1-mesa-dri fonts-dejavu-core fontconfig)
      ;;
    bench-terminal)
      # bench/terminal/measure_players.sh: our terminal player beside mpv and timg, in tmux and
      # in xterm, kitty and mlterm under Xvfb.
      packages+=(mpv timg xterm kitty mlterm libgl1-mesa-dri fonts-dejavu-core fontconfig)
      ;;
    plots) packages+=(python3 python3-matplotlib) ;;
    *)
      echo "setup: no group '$group' (web, web-test, terminal-test, bench-terminal, plots)" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
