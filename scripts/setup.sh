#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages, if it is missing.
#
#   setup.sh [demo] [web] [web-test] [terminal-test] [bench-terminal] [plots] [fuzz]
#
# With no group, or with groups other than demo: everything the desktop build (the release and
# sanitizer presets), its tests, its benchmarks and its package need. `demo` alone: only what
# building and running the programs needs (the demo preset: no tests, benchmarks or package).
# Runs apt-get as root, or through sudo; its output is kept in a log, shown only if it fails.
set -euo pipefail

# The programs themselves: the compiler and the libraries they link, and xdpyinfo, with which
# scripts/demo.sh asks whether a display answers.
demo_packages=(
  build-essential cmake ninja-build pkg-config
  libcli11-dev libpng-dev zlib1g-dev libsdl2-dev libx11-dev libchafa-dev
  x11-utils
)
# The tests, the benchmarks and the package, and what they drive the programs with.
desktop_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  console-data
  xvfb xdotool imagemagick
  ffmpeg mpv
  tmux
  help2man file dpkg-dev lintian desktop-file-utils appstream man-db
)

packages=("${demo_packages[@]}")
only_demo=yes
# Groups beyond the desktop build, named on the command line: `setup.sh web` for the browser
# build, `setup.sh web-test` for its tests in a real browser, `setup.sh terminal-test` for the
# terminal front-end's tests in real terminal emulators under Xvfb, `setup.sh plots` for the
# plots of a run's events (tools/plot_events.py, tools/make_event_plots.sh).
for group in "$@"; do
  case $group in
    demo) continue ;;
    web)
      # npm installs the page's encoders from web/encoders/package-lock.json.
      packages+=(emscripten python3 nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
    web-test)
      # Firefox ESR through puppeteer (WebDriver BiDi) and WebKitGTK through its WebDriver,
      # under Xvfb: tests/web/other_browsers.mjs.
      packages+=(chromium nodejs firefox-esr webkit2gtk-driver xvfb)
      # Node.js from elsewhere (NodeSource) brings its own npm, which Debian's npm conflicts with.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    terminal-test)
      # kitty draws with OpenGL: Mesa's llvmpipe under Xvfb. The terminals are given a font by
      # name, so that a cell's size in pixels is the same on every machine. xfce4-terminal is
      # a VTE terminal; Konsole offers both kitty graphics and sixel.
      packages+=(xterm kitty mlterm xfce4-terminal konsole libgl1-mesa-dri fonts-dejavu-core
                 fontconfig)
      ;;
    bench-terminal)
      # bench/terminal/measure_players.sh: our terminal player beside mpv and timg, in tmux and
      # in xterm, kitty and mlterm under Xvfb.
      packages+=(mpv timg xterm kitty mlterm libgl1-mesa-dri fonts-dejavu-core fontconfig)
      ;;
    plots) packages+=(python3 python3-matplotlib) ;;
    # The fuzz preset: clang 14 and its runtimes, libFuzzer's among them.
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    *)
      echo "setup: no group '$group' (demo, web, web-test, terminal-test, bench-terminal, plots, fuzz)" >&2
      exit 2
      ;;
  esac
  only_demo=no
done
[ $# -gt 0 ] && [ "$only_demo" = yes ] || packages+=("${desktop_packages[@]}")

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
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { "${as_root[@]}" apt-get update -q &&
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "setup: apt-get failed (its last lines above)" >&2
  exit 1
fi
