#!/usr/bin/env bash
# Regenerates platform/rom_font_table.inc from Debian's console-data package.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
font=/usr/share/consolefonts/iso01a-8x8.psf.gz
[ -r "$font" ] || { echo "regenerate_font_table: $font not found (apt-get install console-data)" >&2; exit 1; }
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
c++ -std=c++20 -O2 -o "$build/psf_to_glyph_table" "$top/tools/psf_to_glyph_table.cpp"
zcat "$font" | "$build/psf_to_glyph_table" "$(basename "$font")" > "$build/table.inc"
mv "$build/table.inc" "$top/platform/rom_font_table.inc"
echo "wrote platform/rom_font_table.inc"
