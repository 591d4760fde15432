/*
 * Checks the two art tables, the cell animation and the logo, as plain data, without a machine or
 * any drawing. Frames are read either as sets of lit (row, column) cells, for shapes and counts,
 * or as raw bytes, for telling held frames from changing ones. The logo is read pixel by pixel
 * through one accessor. The tests share no state and can run in any order, but the frame numbers
 * written in them tie them to the storyboard, so moving a frame in the table means changing
 * several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "blocksmoke/frame_table.h"
#include "blocksmoke/logo_image.h"

namespace {

using blocksmoke::FrameTable;
using blocksmoke::LogoImage;
using Cell = std::pair<int, int>;  // (row, column)

// A frame takes 160 bytes, 10 rows of 16 cells, so cell (6, 1) of frame 1 is byte 160 + 96 + 1 =
// 257. Any nonzero byte counts as lit. The frame number is not checked and must lie inside the
// table.
std::set<Cell> LitCells(std::size_t frame) {
  std::set<Cell> cells;
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 16; ++c) {
      if (FrameTable[160 * frame + 16 * static_cast<std::size_t>(r) + static_cast<std::size_t>(c)])
        cells.insert({r, c});
    }
  }
  return cells;
}

// Compares all 160 bytes, not just which cells are lit; the two agree as long as the table holds
// only zeros and ones.
bool SameFrame(std::size_t a, std::size_t b) {
  return std::equal(FrameTable.begin() + 160 * a, FrameTable.begin() + 160 * (a + 1),
                    FrameTable.begin() + 160 * b);
}

TEST(BlockSmokeFrameTable, HoldsOnlyZerosAndOnes) {
  for (const std::uint8_t cell : FrameTable) ASSERT_LE(cell, 1);
}

TEST(BlockSmokeFrameTable, LitCellCountsFollowTheStoryboard) {
  // Both ends are inclusive, and every frame from first to last must have exactly `lit` cells.
  struct Run {
    std::size_t first, last, lit;
  };
  const Run runs[] = {
      {1, 1, 1},      {2, 2, 2},      {3, 3, 3},      {4, 4, 4},      {14, 14, 30},
      {15, 17, 31},   {67, 74, 48},   {76, 83, 32},   {87, 93, 31},   {95, 99, 25},
      {100, 100, 16}, {103, 103, 1},  {104, 104, 4},  {105, 105, 9},  {106, 106, 16},
      {107, 107, 23}, {108, 108, 32}, {109, 109, 40}, {110, 114, 47},
  };
  for (const Run& run : runs) {
    for (std::size_t frame = run.first; frame <= run.last; ++frame) {
      EXPECT_EQ(LitCells(frame).size(), run.lit) << "frame " << frame;
    }
  }
}

TEST(BlockSmokeFrameTable, EmptyFramesAndHeldRunsAreWhereTheyBelong) {
  const std::set<std::size_t> empty = {0,  21, 22, 38, 39,  40,  41,  42,  43,  44,  45,
                                       75, 84, 85, 86, 101, 102, 115, 116, 117, 118, 119};
  for (std::size_t frame = 0; frame < 200; ++frame) {
    // Works in both directions: a listed frame must be empty and an unlisted one must not be. With
    // nothing listed above 119, frames 120 to 199 must each show something.
    EXPECT_EQ(LitCells(frame).empty(), empty.contains(frame)) << "frame " << frame;
  }
  const std::pair<std::size_t, std::size_t> held[] = {{15, 17}, {67, 74}, {76, 83},
                                                      {87, 93}, {95, 99}, {110, 114}};
  for (const auto& [first, last] : held) {
    for (std::size_t frame = first + 1; frame <= last; ++frame) {
      EXPECT_TRUE(SameFrame(first, frame)) << "frame " << frame;
    }
    // The frame before a hold must differ, which pins where the hold starts: 14 may not equal 15.
    EXPECT_FALSE(SameFrame(first - 1, first)) << "frame " << first;
  }
  // Outside the holds every frame differs from the one before it, as in a flip-book.
  for (std::size_t frame = 120; frame < 200; ++frame) {
    EXPECT_FALSE(SameFrame(frame - 1, frame)) << "frame " << frame;
  }
  // Stops at 66 because the step from 66 to 67 is already checked as the start of a held run.
  for (std::size_t frame = 47; frame <= 66; ++frame) {
    EXPECT_FALSE(SameFrame(frame - 1, frame)) << "frame " << frame;
  }
}

TEST(BlockSmokeFrameTable, ThePairIsDrawnCellByCellFromTheBottomOfColumnOne) {
  // Rows count from the top, so going from row 6 to row 3 draws the stroke upwards.
  EXPECT_EQ(LitCells(1), (std::set<Cell>{{6, 1}}));
  EXPECT_EQ(LitCells(2), (std::set<Cell>{{5, 1}, {6, 1}}));
  EXPECT_EQ(LitCells(3), (std::set<Cell>{{4, 1}, {5, 1}, {6, 1}}));
  EXPECT_EQ(LitCells(4), (std::set<Cell>{{3, 1}, {4, 1}, {5, 1}, {6, 1}}));
  for (std::size_t frame = 2; frame <= 15; ++frame) {
    const std::set<Cell> before = LitCells(frame - 1), now = LitCells(frame);
    // std::includes needs sorted ranges. Sets of pairs provide them, ordered by row and then by
    // column. Equal frames pass, so a pause in the drawing is allowed but a lost cell is not.
    EXPECT_TRUE(std::includes(now.begin(), now.end(), before.begin(), before.end()))
        << "frame " << frame << " takes away a stroke";
  }
  // The exits: fewer cells each frame, the last one still showing a little.
  EXPECT_GT(LitCells(18).size(), LitCells(19).size());
  EXPECT_GT(LitCells(19).size(), LitCells(20).size());
  EXPECT_GT(LitCells(20).size(), 0u);
}

// Words in block letters three cells wide and seven tall with one empty column between them.
TEST(BlockSmokeFrameTable, WordsAreBlockLettersThreeWideAndSevenTall) {
  struct Word {
    std::size_t frame;
    int letters;
  };
  // The name (frame 67) spans 15 of the 16 columns: the full width.
  const Word words[] = {{17, 2}, {67, 4}, {76, 3}, {87, 3}, {95, 2}, {66, 3}};
  for (const Word& w : words) {
    SCOPED_TRACE(w.frame);
    const std::set<Cell> cells = LitCells(w.frame);
    // The limits start inside out so that the first lit cell replaces all four. An empty frame
    // would leave a height of -1 - 10 + 1 = -10 and fail.
    int top = 10, bottom = -1, left = 16, right = -1;
    for (const auto& [r, c] : cells) {
      top = std::min(top, r), bottom = std::max(bottom, r);
      left = std::min(left, c), right = std::max(right, c);
    }
    EXPECT_EQ(bottom - top + 1, 7);
    // Each letter takes three columns plus a gap, except that the last has no gap: 4 letters give
    // 15 columns, 2 give 7.
    EXPECT_EQ(right - left + 1, 4 * w.letters - 1);
    // The gaps lie at left + 3, left + 7 and so on; for four letters starting at column 0 these
    // are 3, 7 and 11.
    for (int gap = left + 3; gap < right; gap += 4) {
      for (int r = 0; r < 10; ++r) EXPECT_FALSE(cells.contains({r, gap})) << r << ", " << gap;
    }
  }
}

TEST(BlockSmokeFrameTable, TheLastEightyFramesDriftAFewCellsAtATime) {
  int two_to_five = 0;
  for (std::size_t frame = 120; frame < 200; ++frame) {
    const std::size_t lit = LitCells(frame).size();
    EXPECT_GE(lit, 1u) << "frame " << frame;
    EXPECT_LE(lit, 8u) << "frame " << frame;
    // The comparison adds 0 or 1. Up to 20 of the 80 frames may fall outside 2 to 5 cells, though
    // still within 1 to 8.
    two_to_five += lit >= 2 && lit <= 5;
  }
  EXPECT_GE(two_to_five, 60) << "of 80 frames";
}

// Rows are stored one after another, 105 bytes each, so (0, 48) is byte 5,040. Nothing checks the
// range: an x of 105 would read the next row's first pixel.
std::uint8_t LogoAt(int x, int y) {
  return LogoImage[105 * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)];
}

TEST(BlockSmokeLogo, UsesTheFourLogoColoursAndTransparencyOnly) {
  std::set<std::uint8_t> seen(LogoImage.begin(), LogoImage.end());
  // Set equality demands that each of the five values occurs somewhere, besides ruling out any
  // other.
  EXPECT_EQ(seen, (std::set<std::uint8_t>{0, 128, 129, 130, 131}));
}

TEST(BlockSmokeLogo, FirstAndLastStoredRowsAreTheOutlineTopAndTheCloudBottom) {
  for (int x = 0; x < 105; ++x) {
    EXPECT_EQ(LogoAt(x, 0), x >= 65 && x <= 72 ? blocksmoke::kLogoBlack : 0) << x;
  }
  int cloud = 0;
  for (int x = 0; x < 105; ++x) {
    EXPECT_TRUE(LogoAt(x, 48) == 0 || LogoAt(x, 48) == blocksmoke::kLogoLightBlue) << x;
    cloud += LogoAt(x, 48) != 0;
  }
  EXPECT_EQ(cloud, 7);
}

// Green letters inside a black line, a red band and another black line: green and red pixels
// touch nothing but their own colour and black.
TEST(BlockSmokeLogo, LettersAreRingedByABandBetweenBlackLines) {
  for (int y = 0; y < 49; ++y) {
    for (int x = 0; x < 105; ++x) {
      const std::uint8_t v = LogoAt(x, y);
      if (v != blocksmoke::kLogoGreen && v != blocksmoke::kLogoDarkRed) continue;
      const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : around) {
        // The bounds must be asserted before LogoAt is called. They also state a rule of the art:
        // no green or red pixel may lie on the image's edge.
        ASSERT_TRUE(nx >= 0 && nx < 105 && ny >= 0 && ny < 49) << x << ", " << y;
        const std::uint8_t n = LogoAt(nx, ny);
        EXPECT_TRUE(n == v || n == blocksmoke::kLogoBlack)
            << int{v} << " at " << x << ", " << y << " touches " << int{n};
      }
    }
  }
}

}  // namespace
