#!/usr/bin/env bash
# Makes the pictures of the programs that the README and the package show, from the programs'
# own frames: each program run headless to a telling moment, that frame shown at 4:3 (640 x 480,
# nearest-neighbour, as the monitors of the time showed mode 13h).
#
#   tools/make_readme_pictures.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR is a built release tree (default build/release), which holds the programs and
# packaging/make_picture; OUT_DIR is where <program>.png go (default docs/). A change to a
# program that changes its picture shows as a changed file here, and
# tests/scripts/readme_pictures_test.sh fails until the pictures are made again.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/release}")
out=$(realpath -m "${2:-$root/docs}")

# program | frame | why this moment
moments=(
  "blocksmoke|924|the smoky haze over a picture of hearts, with the logo crisp in the corner"
  "cheerfire|180|a message shown crisp, the one before it burning away above it"
  "bannershow|576|the banner in its new colours over burnt titles and a typed line"
)
# Only cheerfire reads the time of day, to seed its fire: fixed, so the picture is the same
# every time.
time_of_day=12:34:56.78

make_picture=$build/packaging/make_picture
[ -x "$make_picture" ] || { echo "make_readme_pictures: $make_picture is not built" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for row in "${moments[@]}"; do
  IFS='|' read -r program frame _ <<<"$row"
  binary=$build/$program/$program
  [ -x "$binary" ] || { echo "make_readme_pictures: $binary is not built" >&2; exit 1; }
  if ! "$binary" --headless --frames $((frame + 1)) --dump-frames "$frame-$frame" \
    --png "$work/$program" --time "$time_of_day" 2>"$work/$program.err"; then
    echo "make_readme_pictures: $program did not run: $(cat "$work/$program.err")" >&2
    exit 1
  fi
  "$make_picture" "$(printf '%s/%s/%06d.png' "$work" "$program" "$frame")" 640 480 \
    "$work/$program.png"
  mv "$work/$program.png" "$out/$program.png"
  echo "$out/$program.png: frame $frame"
done
