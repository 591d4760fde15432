#include "host/terminal/picture_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

TEST(FitInTerminal, HalfBlocksCentreTheLargest43Picture) {
  struct Case {
    TerminalGeometry terminal;
    TerminalPlace want;
  };
  const Case cases[] = {
      // 49 rows for the picture (98 pixel rows), the status line under it.
      {{160, 50, 0, 0}, {14, 0, 131, 49, 131, 98, 49}},
      {{80, 24, 0, 0}, {9, 0, 61, 23, 61, 46, 23}},
      // Narrow and tall: the width decides, the picture is centred down the rows.
      {{40, 50, 0, 0}, {0, 17, 40, 15, 40, 30, 32}},
      // An odd number of pixel rows: the last cell row is covered by half.
      {{44, 40, 0, 0}, {0, 11, 44, 17, 44, 33, 28}},
      // Too few rows for a status line.
      {{20, 3, 0, 0}, {6, 0, 8, 3, 8, 6, -1}},
      // Cells 9 x 18 pixels are 1:2 as assumed; 10 x 16 are wider, so fewer columns.
      {{160, 50, 9, 18}, {14, 0, 131, 49, 131, 98, 49}},
      {{160, 50, 10, 16}, {27, 0, 105, 49, 105, 98, 49}},
  };
  for (const Case& c : cases) {
    const TerminalPlace got = FitInTerminal(c.terminal, 1, 2, false);
    EXPECT_EQ(got, c.want) << c.terminal.columns << " x " << c.terminal.rows << " -> " << got.column
                           << "," << got.row << " " << got.columns << "x" << got.rows << " "
                           << got.width << "x" << got.height << " status " << got.status_row;
  }
}

TEST(FitInTerminal, TheShapeIs43WithinAUnitEverywhere) {
  for (int columns = 1; columns <= 300; columns += 7) {
    for (int rows = 1; rows <= 120; rows += 5) {
      for (const auto& [cell_w, cell_h, whole] :
           {std::tuple{0, 0, false}, std::tuple{8, 17, true}, std::tuple{10, 20, true}}) {
        const TerminalGeometry terminal{columns, rows, cell_w, cell_h};
        const int unit_w = whole ? cell_w : 1;
        const int unit_h = whole ? cell_h : 2;
        const TerminalPlace p = FitInTerminal(terminal, unit_w, unit_h, whole);
        ASSERT_GE(p.column, 0);
        ASSERT_LE(p.column + p.columns, columns);
        ASSERT_LE(p.row + p.rows + (p.status_row >= 0 ? 1 : 0), rows);
        const double cw = cell_w > 0 ? cell_w : 1.0, ch = cell_h > 0 ? cell_h : 2.0;
        const double seen_w = p.width * cw / unit_w, seen_h = p.height * ch / unit_h;
        // One unit (or with whole cells, one cell) of rounding either way, where it is small.
        const double slack_w = whole ? cw : cw / unit_w, slack_h = whole ? ch : ch / unit_h;
        if (p.width > 4 && p.height > 4) {
          EXPECT_NEAR(seen_w * 3, seen_h * 4, 3 * slack_w + 4 * slack_h)
              << columns << " x " << rows << " cells " << cell_w << "x" << cell_h;
        }
      }
    }
  }
}

// A sixel picture stays within the terminal's largest graphic, in whole bands of six pixel rows,
// and off the last row, where drawing it would scroll the screen.
TEST(LimitPicture, KeepsASixelPictureWithinTheTerminalsLimitAndOffItsLastRow) {
  struct Case {
    const char* what;
    TerminalGeometry terminal;
    int max_width, max_height;
  };
  const Case cases[] = {
      // 160 x 60 cells of 8 x 16 would give 1256 x 944: over 1000 wide, as xterm refuses.
      {"xterm's default limit", {160, 60, 8, 16}, 1000, 1000},
      {"a raised limit", {160, 60, 8, 16}, 2000, 2000},
      {"a reported limit", {200, 60, 10, 20}, 1280, 1024},
      {"no room for a status line", {20, 3, 8, 16}, 1000, 1000},
      {"80 x 25 of 10 x 20", {80, 25, 10, 20}, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TerminalPlace fitted =
        FitInTerminal(c.terminal, c.terminal.cell_width, c.terminal.cell_height, true);
    const TerminalPlace p = LimitPicture(fitted, c.terminal, c.max_width, c.max_height, 6);
    EXPECT_LE(p.width, c.max_width);
    EXPECT_LE(p.height, c.max_height);
    EXPECT_LE(p.width, fitted.width);
    EXPECT_EQ(p.height % 6, 0);
    // 4:3 within the whole cells the fitted picture was rounded to.
    EXPECT_NEAR(p.width * 3, p.height * 4, 3 * c.terminal.cell_width + 4 * 6);
    // Covers whole cells around it, centred, and never the last row.
    EXPECT_GE(p.columns * c.terminal.cell_width, p.width);
    EXPECT_GE(p.rows * c.terminal.cell_height, p.height);
    EXPECT_GE(p.column, 0);
    EXPECT_LE(p.column + p.columns, c.terminal.columns);
    EXPECT_LE(p.row + p.rows, c.terminal.rows - 1);
    if (fitted.status_row >= 0) {
      EXPECT_EQ(p.status_row, p.row + p.rows);
      EXPECT_LT(p.status_row, c.terminal.rows);
    }
  }
}

}  // namespace
}  // namespace host
