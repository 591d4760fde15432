// The picture as text: each cell an upper half block, its foreground the upper pixel and its
// background the lower one, in 24-bit colour (or the lower half block the other way round,
// where that keeps a colour in force; a space or a full block where both pixels are one). The
// encoder remembers what the terminal shows and writes only the cells that changed, in runs: the
// cursor is moved only to the start of a run, and a colour is set only where it differs from the
// one in force.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class HalfBlockEncoder {
 public:
  // The terminal shows nothing of ours (a new size, a cleared screen): the next Encode writes
  // every cell of a picture `columns` x `rows` cells.
  void Reset(int columns, int rows);

  // Appends to `out` what turns the shown picture into `pixels`: `columns` x `height` 0xRRGGBB
  // words (the top byte is ignored), row after row, height at most 2 x rows; a lower half below
  // the last pixel row is black. The picture's top-left cell is (`column`, `row`), from 0.
  void Encode(const std::uint32_t* pixels, int height, int column, int row, std::string& out);

  std::uint64_t cells_written() const { return cells_written_; }

 private:
  int columns_ = 0;
  int rows_ = 0;
  // Each cell as shown: upper colour in the high half, lower in the low; kUnknown when not known.
  std::vector<std::uint64_t> shown_;
  std::uint64_t cells_written_ = 0;
};

}  // namespace host
