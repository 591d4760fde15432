// The picture as text: each cell an upper half block, its foreground the upper pixel and its
// background the lower one, in 24-bit colour (or the lower half block the other way round,
// where that keeps a colour in force; a space or a full block where both pixels are one). The
// encoder remembers what the terminal shows and writes only the cells that changed, in runs: the
// cursor is moved only to the start of a run, and a colour is set only where it differs from the
// one in force. Where the terminal has no 24-bit colour, each pixel is shown in the nearest
// colour of the terminal's palette (the 240 of xterm's 256 that every such terminal has alike,
// or the 16 of the PC's text mode) instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class HalfBlockColours { kDirect, kPalette256, kPalette16 };

class HalfBlockEncoder {
 public:
  explicit HalfBlockEncoder(HalfBlockColours colours = HalfBlockColours::kDirect);
  void SetColours(HalfBlockColours colours);

  // The terminal shows nothing of ours (a new size, a cleared screen): the next Encode writes
  // every cell of a picture `columns` x `rows` cells.
  void Reset(int columns, int rows);

  // Appends to `out` what turns the shown picture into `pixels`: `columns` x `height` 0xRRGGBB
  // words (the top byte is ignored), row after row, height at most 2 x rows; a lower half below
  // the last pixel row is black. The picture's top-left cell is (`column`, `row`), from 0.
  void Encode(const std::uint32_t* pixels, int height, int column, int row, std::string& out);

  std::uint64_t cells_written() const { return cells_written_; }

  // The palette entry shown for 0xRRGGBB in a palette mode.
  unsigned PaletteIndex(std::uint32_t rgb);

 private:
  std::uint32_t Shown(std::uint32_t rgb) {
    return colours_ == HalfBlockColours::kDirect ? rgb & 0xFFFFFF : PaletteIndex(rgb);
  }

  HalfBlockColours colours_;
  // Colours met so far and their palette entries: a frame has 256 colours at most.
  static constexpr std::size_t kCacheSize = 4096;
  std::vector<std::uint32_t> cache_keys_;
  std::vector<std::uint8_t> cache_values_;
  int columns_ = 0;
  int rows_ = 0;
  // Each cell as shown: upper colour in the high half, lower in the low; kUnknown when not known.
  std::vector<std::uint64_t> shown_;
  std::uint64_t cells_written_ = 0;
};

}  // namespace host
