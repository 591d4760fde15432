// Small fixtures for the cheerfire tests: canvases in test-owned memory, cell access, and the
// cells a text covers, worked out from the font on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "cheerfire/cheerfire.h"
#include "cheerfire/messages.h"
#include "platform/machine.h"

namespace cheerfire_testing {

using cheerfire::Canvas;
using cheerfire::CheerFire;
using cheerfire::Text;

inline std::size_t CellOffset(int x, int y) {
  return static_cast<std::size_t>(640 * y + 2 * x);
}

// The upper-left byte of a cell.
inline std::uint8_t CellAt(std::span<const std::uint8_t> canvas, int x, int y) {
  return canvas[CellOffset(x, y)];
}

inline void SetCell(Canvas canvas, int x, int y, std::uint8_t value) {
  const std::size_t o = CellOffset(x, y);
  canvas[o] = canvas[o + 1] = canvas[o + 320] = canvas[o + 321] = value;
}

inline bool CellIsUniform(std::span<const std::uint8_t> canvas, int x, int y) {
  const std::size_t o = CellOffset(x, y);
  return canvas[o] == canvas[o + 1] && canvas[o] == canvas[o + 320] && canvas[o] == canvas[o + 321];
}

// 160 x 100 flags, one per cell: the cells the font sets for `text` with its first character's
// top-left corner at cell (x, y), 8 cells per character.
inline std::vector<bool> TextCells(const platform::Machine& pc, Text text, int x, int y) {
  std::vector<bool> cells(160 * 100, false);
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 8; ++row) {
      const std::uint8_t bits =
          pc.RomGlyphRow(static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(row));
      for (int column = 0; column < 8; ++column) {
        if (bits & (0x80 >> column)) {
          cells[static_cast<std::size_t>((y + row) * 160 + x + 8 * static_cast<int>(i) + column)] =
              true;
        }
      }
    }
  }
  return cells;
}

inline std::vector<bool> MessageCells(const platform::Machine& pc, int index) {
  const Text text = cheerfire::Messages[static_cast<std::size_t>(index)];
  return TextCells(pc, text, 80 - 4 * static_cast<int>(text.size()), 46);
}

inline bool Flag(const std::vector<bool>& cells, int x, int y) {
  return cells[static_cast<std::size_t>(y * 160 + x)];
}

// A machine and a program whose two canvases are plain test-owned memory, with RowOffsets
// filled as start-up fills it.
struct CanvasFixture {
  CanvasFixture() {
    fire.FillRowOffsets();
    fire.FireCanvas = fire_bytes;
    fire.DisplayCanvas = display_bytes;
  }
  platform::Machine pc;
  CheerFire fire{pc};
  std::vector<std::uint8_t> fire_bytes = std::vector<std::uint8_t>(64'000, 0);
  std::vector<std::uint8_t> display_bytes = std::vector<std::uint8_t>(64'000, 0);
};

}  // namespace cheerfire_testing
