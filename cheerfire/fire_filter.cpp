// The fire: random seeds along the bottom, then every cell becomes a quarter of the sum of four
// cells below it, so that heat rises and cools.

#include "cheerfire/cheerfire.h"

namespace cheerfire {

namespace {

constexpr std::uint16_t kSeedPixelRow = 198;  // the upper pixel row of cell row 99
constexpr std::uint8_t kSeedHeat = 255;

}  // namespace

void CheerFire::SeedFire() {
  // Each seed cell is hot with probability 1/5, drawn afresh every frame. Only pixel row 198
  // is written: row 199 keeps cell row 99's last filter result.
  const std::uint16_t row = RowOffsets[kSeedPixelRow];
  for (std::uint16_t x = 0; x < kGridColumns; ++x) {
    const std::uint8_t heat = machine.RandomBelow(5) == 0 ? kSeedHeat : 0;
    FireCanvas[row + 2u * x] = heat;
    FireCanvas[row + 2u * x + 1u] = heat;
  }
}

void CheerFire::FilterFire() {
  // In place, rows from the top and cells from the left. Every term lies in a row below the
  // cell, so it is read before this frame's filter writes it; pixel row 198 still holds this
  // frame's seeds when rows 97 and 98 read them.
  //
  // The cells below the grid (row 98's fourth term, all four of row 99's) are read as 0: this
  // reads nothing outside the canvas, and it makes cell row 99 black every frame, so the seeds
  // never reach the screen themselves.
  for (std::uint16_t y = 0; y < kGridRows; ++y) {
    if (y == kGridRows - 1) {
      for (std::uint16_t x = 0; x < kGridColumns; ++x) PutCell(x, y, 0, FireCanvas);
      continue;
    }
    // Upper-left pixels of the cells of the row below, and of the row two below.
    const std::uint8_t* below = &FireCanvas[RowOffsets[2u * (y + 1u)]];
    const std::uint8_t* two_below =
        y + 2u < kGridRows ? &FireCanvas[RowOffsets[2u * (y + 2u)]] : nullptr;

    // Column 0 leaves out all three row-below terms, not only the one at k = -1: it gets a
    // quarter of the cell two rows below and stays close to black.
    std::uint16_t sum = two_below != nullptr ? two_below[0] : 0;
    PutCell(0, y, static_cast<std::uint8_t>(sum / 4), FireCanvas);
    for (std::uint16_t x = 1; x < kGridColumns; ++x) {
      // At x = 159 the term for k = 160 is the byte just past the row: pixel (0, 2y + 3), the
      // lower pixel row of the left-most cell of the row below (for y = 98, pixel (0, 199)).
      sum = static_cast<std::uint16_t>(below[2u * x - 2u] + below[2u * x] + below[2u * x + 2u]);
      if (two_below != nullptr) sum = static_cast<std::uint16_t>(sum + two_below[2u * x]);
      // At most 1,020: the quarter fits a byte. Truncating division, as the heat cools.
      PutCell(x, y, static_cast<std::uint8_t>(sum / 4), FireCanvas);
    }
  }
}

}  // namespace cheerfire
