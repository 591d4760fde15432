#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/cheerfire/cheerfire_fixtures.h"

namespace {

using namespace cheerfire_testing;

// Offsets at which two canvases differ.
std::set<std::size_t> ChangedOffsets(const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after) {
  std::set<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) changed.insert(i);
  }
  return changed;
}

// Byte i holds a value that differs from its neighbours and is never 255.
std::vector<std::uint8_t> PatternCanvas() {
  std::vector<std::uint8_t> bytes(64'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
  return bytes;
}

TEST(CheerfireCanvas, PutCellWritesExactlyTheFourBytesOfItsCell) {
  struct Case {
    std::uint16_t x, y;
    std::set<std::size_t> offsets;
  };
  const Case cases[] = {
      {0, 0, {0, 1, 320, 321}},
      {159, 99, {63'678, 63'679, 63'998, 63'999}},  // the bottom-right corner
      {0, 1, {640, 641, 960, 961}},                 // cell rows are two pixel rows apart
      {37, 1, {714, 715, 1'034, 1'035}},
      {80, 50, {32'160, 32'161, 32'480, 32'481}},
      // No caller passes a cell off the grid; one that did writes nothing.
      {160, 0, {}},
      {0, 100, {}},
      {65'535, 65'535, {}},
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    std::fill(f.fire_bytes.begin(), f.fire_bytes.end(), 7);
    const std::vector<std::uint8_t> before = f.fire_bytes;
    f.fire.PutCell(c.x, c.y, 200, f.fire.FireCanvas);
    EXPECT_EQ(ChangedOffsets(before, f.fire_bytes), c.offsets) << c.x << "," << c.y;
    for (const std::size_t o : c.offsets) EXPECT_EQ(f.fire_bytes[o], 200);
  }
}

TEST(CheerfireCanvas, GlyphBitSevenIsTheLeftMostCell) {
  struct Case {
    std::uint8_t code, row, font_byte;
    std::set<int> columns;
  };
  // The ROM rows these rely on are checked first, so a different font shows as such.
  const Case cases[] = {
      {16, 0, 0x80, {0}},     // the right-pointing triangle's tip
      {1, 1, 0x81, {0, 7}},   // the smiley's outline: bit 0 is column 7
      {17, 0, 0x02, {6}},     // the left-pointing triangle's tip
      {47, 0, 0x06, {5, 6}},  // '/'
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    ASSERT_EQ(f.pc.RomGlyphRow(c.code, c.row), c.font_byte) << int{c.code};
    std::fill(f.fire_bytes.begin(), f.fire_bytes.end(), 5);
    f.fire.DrawGlyph(30, 20, c.code, f.fire.FireCanvas);
    for (int column = 0; column < 8; ++column) {
      const std::uint8_t expected = c.columns.count(column) ? 255 : 5;
      EXPECT_EQ(CellAt(f.fire_bytes, 30 + column, 20 + c.row), expected)
          << "code " << int{c.code} << " column " << column;
      EXPECT_TRUE(CellIsUniform(f.fire_bytes, 30 + column, 20 + c.row));
    }
  }
}

TEST(CheerfireCanvas, TextCellsBecome255AndCellsUnderClearBitsKeepTheirValues) {
  struct Case {
    Text text;
    std::uint16_t x, y;
  };
  const Case cases[] = {
      {"A!", 3, 10}, {"GE MIG ETT B!!!", 20, 46}, {"uLMAR '97!", 40, 92},  // down to cell row 99
  };
  for (const Case& c : cases) {
    CanvasFixture f;
    f.fire_bytes = PatternCanvas();
    f.fire.FireCanvas = f.fire_bytes;
    const std::vector<std::uint8_t> before = f.fire_bytes;
    f.fire.DrawText(c.x, c.y, c.text, f.fire.FireCanvas);
    const std::vector<bool> cells = TextCells(f.pc, c.text, c.x, c.y);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 160; ++x) {
        const std::size_t o = CellOffset(x, y);
        for (const std::size_t byte : {o, o + 1, o + 320, o + 321}) {
          ASSERT_EQ(f.fire_bytes[byte], Flag(cells, x, y) ? 255 : before[byte])
              << std::string(c.text) << " cell " << x << "," << y;
        }
      }
    }
  }
}

TEST(CheerfireCanvas, BlankGlyphsAndTheEmptyTextChangeNothing) {
  CanvasFixture f;
  f.fire_bytes = PatternCanvas();
  f.fire.FireCanvas = f.fire_bytes;
  const std::vector<std::uint8_t> before = f.fire_bytes;
  f.fire.DrawGlyph(10, 10, ' ', f.fire.FireCanvas);
  f.fire.DrawGlyph(10, 10, 0, f.fire.FireCanvas);
  f.fire.DrawGlyph(10, 10, 200, f.fire.FireCanvas);  // beyond the ROM's 128 codes: blank
  f.fire.DrawText(10, 10, "", f.fire.FireCanvas);
  f.fire.DrawText(0, 30, "                    ", f.fire.FireCanvas);
  EXPECT_TRUE(ChangedOffsets(before, f.fire_bytes).empty());
}

TEST(CheerfireCanvas, TwentyCharactersFromColumnZeroEndAtCellColumn159) {
  // Nineteen blanks, then code 8, whose rows set both edge columns: the twentieth box is
  // cell columns 152-159, and nothing spills into the next pixel row.
  CanvasFixture f;
  const Text text = "                   \x08";
  ASSERT_EQ(text.size(), 20u);
  ASSERT_EQ(f.pc.RomGlyphRow(8, 0), 0xFF);
  f.fire.DrawText(0, 50, text, f.fire.FireCanvas);
  std::set<int> columns;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (CellAt(f.fire_bytes, x, y) != 0) columns.insert(x);
      if (CellAt(f.fire_bytes, x, y) != 0) {
        EXPECT_TRUE(y >= 50 && y < 58) << x << "," << y;
      }
    }
  }
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(*columns.begin(), 152);
  EXPECT_EQ(*columns.rbegin(), 159);
  EXPECT_EQ(CellAt(f.fire_bytes, 159, 50), 255);
  EXPECT_TRUE(CellIsUniform(f.fire_bytes, 159, 50));
}

TEST(CheerfireCanvas, FillAndCopiesCoverAll64000Bytes) {
  CanvasFixture f;
  f.fire.FillCanvas(f.fire.FireCanvas, 9);
  EXPECT_EQ(f.fire_bytes, std::vector<std::uint8_t>(64'000, 9));

  f.fire_bytes = PatternCanvas();
  f.fire.FireCanvas = f.fire_bytes;
  f.fire.CopyCanvas(f.fire.FireCanvas, f.fire.DisplayCanvas);
  EXPECT_EQ(f.display_bytes, f.fire_bytes);

  // To the adapter: the visible 64,000 bytes as one block transfer; the hidden bytes beyond
  // keep what they held.
  f.pc.SetVideoMode(0x13);
  auto& memory = f.pc.video().memory();
  std::fill(memory.begin() + 64'000, memory.end(), 0x77);
  f.fire.CopyCanvas(f.fire.DisplayCanvas, cheerfire::VideoMemory);
  EXPECT_TRUE(std::equal(f.display_bytes.begin(), f.display_bytes.end(), memory.begin()));
  EXPECT_TRUE(std::all_of(memory.begin() + 64'000, memory.end(), [](auto b) { return b == 0x77; }));
  EXPECT_EQ(f.pc.counts().video_block_writes, 64'000u);
  EXPECT_EQ(f.pc.counts().video_writes, 0u);
}

}  // namespace
