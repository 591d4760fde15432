// The cell canvas: whole-canvas fill and copy, cells of 2 x 2 pixels, and ROM-font text in
// which each font bit becomes one cell.

#include <algorithm>

#include "cheerfire/cheerfire.h"

namespace cheerfire {

void CheerFire::FillRowOffsets() {
  // One table read per cell instead of a multiplication.
  for (std::uint16_t i = 0; i < kPixelRows; ++i) {
    RowOffsets[i] = static_cast<std::uint16_t>(kPixelRowBytes * i);
  }
}

void CheerFire::FillCanvas(Canvas canvas, std::uint8_t colour) {
  std::fill_n(canvas.begin(), kCanvasBytes, colour);
}

void CheerFire::CopyCanvas(Canvas source, Canvas target) {
  // Two different heap blocks, never overlapping: a plain copy in main memory.
  std::copy_n(source.begin(), kCanvasBytes, target.begin());
}

void CheerFire::CopyCanvas(Canvas source, VideoMemoryWindow) {
  // One block transfer to offset 0 of the adapter's window: the visible 64,000 bytes.
  machine.MoveBytes(source.first(kCanvasBytes), 0);
}

void CheerFire::DrawGlyph(std::uint16_t x, std::uint16_t y, std::uint8_t code, Canvas canvas) {
  // The ROM holds codes 0-127 only; the platform gives blank rows for 128-255, so those draw
  // nothing. The texts here use printable codes.
  for (std::uint8_t r = 0; r < kGlyphCells; ++r) {
    const std::uint8_t bits = machine.RomGlyphRow(code, r);
    for (std::uint16_t c = 0; c < kGlyphCells; ++c) {
      // Bit 7 is the left-most column. A clear bit leaves its cell as it was: no background.
      if ((bits >> (7 - c)) & 1u) {
        PutCell(static_cast<std::uint16_t>(x + c), static_cast<std::uint16_t>(y + r), kTextColour,
                canvas);
      }
    }
  }
}

void CheerFire::DrawText(std::uint16_t x, std::uint16_t y, Text text, Canvas canvas) {
  // Boxes of 8 cells with no gap: the font's own blank columns separate the characters.
  std::uint16_t column = x;
  for (const char character : text) {
    DrawGlyph(column, y, static_cast<std::uint8_t>(character), canvas);
    column = static_cast<std::uint16_t>(column + kGlyphCells);
  }
}

}  // namespace cheerfire
