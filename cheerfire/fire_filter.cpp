// The fire: random seeds along the bottom, then every cell becomes a quarter of the sum of four
// cells below it, so that heat rises and cools.

#include <algorithm>
#include <bit>
#include <cstring>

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

namespace {

// Eight 16-bit lanes: sixteen canvas bytes, the byte at the lowest offset in the low half of
// lane 0, so that a lane's low byte is the upper-left pixel of one cell.
// (A GCC and Clang vector extension: one SSE2 register, eight cells per instruction.)
using CellLanes = std::uint16_t __attribute__((vector_size(16)));
constexpr std::uint16_t kLaneBytes = 16;

CellLanes LoadLanes(const std::uint8_t* bytes) {
  CellLanes lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return lanes;
}

void StoreLanes(std::uint8_t* bytes, CellLanes lanes) {
  std::memcpy(bytes, &lanes, sizeof lanes);
}

// The upper-left pixels of eight cells, one to a lane.
CellLanes UpperLeftPixels(const std::uint8_t* bytes) {
  return LoadLanes(bytes) & 0xFF;
}

static_assert(std::endian::native == std::endian::little,
              "a lane's low byte must be the byte at the lower offset");

}  // namespace

void CheerFire::FilterFire() {
  // In place, rows from the top. Every term lies in a row below the cell, so it is read before
  // this frame's filter writes it, and the cells of a row never read one another: working
  // eight cells at once gives the same result as the cell-by-cell order. Pixel row 198 still
  // holds this frame's seeds when rows 97 and 98 read them.
  //
  // The cells below the grid (row 98's fourth term, all four of row 99's) are read as 0: this
  // reads nothing outside the canvas, and it makes cell row 99 black every frame, so the seeds
  // never reach the screen themselves.
  std::uint8_t* const canvas = FireCanvas.data();
  for (std::uint16_t y = 0; y + 1u < kGridRows; ++y) {
    std::uint8_t* const upper = canvas + RowOffsets[2u * y];
    std::uint8_t* const lower = upper + kPixelRowBytes;
    const std::uint8_t* const below = canvas + RowOffsets[2u * (y + 1u)];
    const bool two_below_on_grid = y + 2u < kGridRows;
    const std::uint8_t* const two_below =
        two_below_on_grid ? canvas + RowOffsets[2u * (y + 2u)] : nullptr;
    // Cells 8j to 8j + 7 lie in bytes 16j to 16j + 15 of a pixel row.
    for (std::uint16_t byte = 0; byte < kPixelRowBytes;
         byte = static_cast<std::uint16_t>(byte + kLaneBytes)) {
      // Cells k = x - 1, x, x + 1 of the row below. The bytes before byte 0 are the end of the
      // pixel row above (cell 0's lane is replaced below); the last load ends at byte 321, so
      // the term for k = 160 at x = 159 is pixel (0, 2y + 3): the lower pixel row of the
      // left-most cell of the row below (for y = 98, pixel (0, 199)).
      // A 16-bit lane holds the sum of four bytes (at most 1,020).
      CellLanes sums = UpperLeftPixels(below + byte - 2) + UpperLeftPixels(below + byte) +
                       UpperLeftPixels(below + byte + 2);
      if (two_below_on_grid) sums += UpperLeftPixels(two_below + byte);
      // The truncated quarter fits a byte; the heat cools.
      CellLanes heat = sums >> 2;
      if (byte == 0) {
        // Column 0 leaves out all three row-below terms, not only the one at k = -1: it gets
        // a quarter of the cell two rows below and stays close to black.
        heat[0] = static_cast<std::uint16_t>(two_below_on_grid ? two_below[0] / 4u : 0u);
      }
      // PutCell eight times over: each colour doubled into both pixel rows of its cell.
      heat |= heat << 8;
      StoreLanes(upper + byte, heat);
      StoreLanes(lower + byte, heat);
    }
  }
  // Cell row 99: all four terms below the grid.
  std::fill_n(canvas + RowOffsets[2u * (kGridRows - 1u)], 2u * kPixelRowBytes, std::uint8_t{0});
}

}  // namespace cheerfire
