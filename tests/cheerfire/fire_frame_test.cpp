#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/cheerfire/cheerfire_fixtures.h"

namespace {

using namespace cheerfire_testing;

// ---------------------------------------------------------------------------------------------
// The filter

TEST(CheerfireFilter, ColumnZeroTakesOnlyAQuarterOfTheCellTwoRowsBelow) {
  struct Case {
    std::uint8_t two_below;
    std::uint8_t expected;
  };
  const Case cases[] = {{255, 63}, {100, 25}, {3, 0}, {0, 0}};
  for (const Case& c : cases) {
    CanvasFixture f;
    SetCell(f.fire.FireCanvas, 0, 12, c.two_below);
    // The row below is left out at column 0, not only its k = -1 term.
    SetCell(f.fire.FireCanvas, 0, 11, 255);
    SetCell(f.fire.FireCanvas, 1, 11, 255);
    f.fire.FilterFire();
    EXPECT_EQ(CellAt(f.fire_bytes, 0, 10), c.expected) << int{c.two_below};
    EXPECT_TRUE(CellIsUniform(f.fire_bytes, 0, 10));
  }
}

TEST(CheerfireFilter, ColumnOneFiftyNineTakesItsRightTermFromTheLowerPixelOfTheNextRowsFirstCell) {
  for (const int y : {0, 20, 97, 98}) {
    CanvasFixture f;
    // Pixel (0, 2y + 2) is the upper-left pixel of cell (0, y + 1); (0, 2y + 3) its lower one.
    f.fire_bytes[static_cast<std::size_t>(320 * (2 * y + 2))] = 100;
    f.fire_bytes[static_cast<std::size_t>(320 * (2 * y + 3))] = 200;
    f.fire.FilterFire();
    EXPECT_EQ(CellAt(f.fire_bytes, 159, y), 50) << y;
    EXPECT_TRUE(CellIsUniform(f.fire_bytes, 159, y)) << y;
    EXPECT_EQ(CellAt(f.fire_bytes, 158, y), 0) << y;
  }
}

TEST(CheerfireFilter, ReadsOnlyUpperLeftPixelsBesidesTheTermPastTheRowEnd) {
  // Every byte 255 except the upper-left one of each cell: only column 159, through pixel
  // (0, 2y + 3), can see any heat. Cell row 99 reads nothing but the zeros below the grid.
  CanvasFixture f;
  std::fill(f.fire_bytes.begin(), f.fire_bytes.end(), 255);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) f.fire_bytes[CellOffset(x, y)] = 0;
  }
  f.fire.FilterFire();
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      const std::uint8_t expected = x == 159 && y < 99 ? 63 : 0;
      ASSERT_EQ(CellAt(f.fire_bytes, x, y), expected) << x << "," << y;
      ASSERT_TRUE(CellIsUniform(f.fire_bytes, x, y)) << x << "," << y;
    }
  }
}

TEST(CheerfireFilter, FourTermsOf255Stay255) {
  CanvasFixture f;
  std::fill(f.fire_bytes.begin(), f.fire_bytes.end(), 255);
  f.fire.FilterFire();
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      std::uint8_t expected = 255;
      if (x == 0) expected = 63;                 // one term of four
      if (y == 98) expected = x == 0 ? 0 : 191;  // three terms, the fourth below the grid
      if (y == 99) expected = 0;                 // all four below the grid
      ASSERT_EQ(CellAt(f.fire_bytes, x, y), expected) << x << "," << y;
    }
  }
}

// The rule cell by cell, in place, in the order the fire is defined; cells below the grid
// read 0.
void FilterCellByCell(std::vector<std::uint8_t>& canvas) {
  auto byte_at = [&](int offset) -> int {
    return offset < 64'000 ? canvas[static_cast<std::size_t>(offset)] : 0;
  };
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      int sum = 0;
      if (x >= 1 && y + 1 < 100) {
        for (int k = x - 1; k <= x + 1; ++k) sum += byte_at(640 * (y + 1) + 2 * k);
      }
      if (y + 2 < 100) sum += byte_at(640 * (y + 2) + 2 * x);
      SetCell(canvas, x, y, static_cast<std::uint8_t>(sum / 4));
    }
  }
}

TEST(CheerfireFilter, MatchesTheCellByCellRuleOnArbitraryCanvases) {
  std::mt19937 random(97);
  for (int round = 0; round < 20; ++round) {
    CanvasFixture f;
    // Any bytes at all, cells not uniform: each term must come from its own byte.
    const int ceiling = round % 2 == 0 ? 255 : 3;
    std::uniform_int_distribution<int> value(0, ceiling);
    for (std::uint8_t& b : f.fire_bytes) b = static_cast<std::uint8_t>(value(random));
    std::vector<std::uint8_t> expected = f.fire_bytes;
    FilterCellByCell(expected);
    f.fire.FilterFire();
    ASSERT_EQ(f.fire_bytes, expected) << "round " << round;
  }
}

TEST(CheerfireFilter, HeatRisesAndCoolsAsTheRowsAboveAverageIt) {
  // A hot band in cell rows 60-61: one pass lifts it by one or two rows, cooler at the edges.
  CanvasFixture f;
  for (int x = 0; x < 160; ++x) {
    SetCell(f.fire.FireCanvas, x, 60, 255);
    SetCell(f.fire.FireCanvas, x, 61, 255);
  }
  f.fire.FilterFire();
  EXPECT_EQ(CellAt(f.fire_bytes, 80, 58), 63);   // two below: one term
  EXPECT_EQ(CellAt(f.fire_bytes, 80, 59), 255);  // three below and one two below
  EXPECT_EQ(CellAt(f.fire_bytes, 80, 60), 191);  // the lower row of the band is left out
  EXPECT_EQ(CellAt(f.fire_bytes, 80, 61), 0);
  EXPECT_EQ(CellAt(f.fire_bytes, 80, 57), 0);
}

// ---------------------------------------------------------------------------------------------
// Seeds

struct StartedFire {
  StartedFire() { fire.FireStartUp(); }
  static platform::MachineConfig Noon() {
    platform::MachineConfig config;
    config.time_of_day_at_start = {12, 0, 0, 0};
    return config;
  }
  platform::Machine pc{Noon()};
  CheerFire fire{pc};
};

TEST(CheerfireSeeds, SeedRowIsHotOneCellInFiveAndNeverReachesTheScreen) {
  StartedFire s;
  const auto fire = s.fire.FireCanvas;
  int hot = 0, drawn = 0;
  for (int frame = 0; frame < 40; ++frame) {
    std::fill_n(fire.begin() + 199 * 320, 320, 77);  // the lower pixel row is not seeded
    s.fire.SeedFire();
    std::vector<std::uint8_t> seeds(fire.begin() + 198 * 320, fire.begin() + 199 * 320);
    for (int x = 0; x < 160; ++x) {
      const std::uint8_t seed = seeds[static_cast<std::size_t>(2 * x)];
      ASSERT_TRUE(seed == 0 || seed == 255);
      ASSERT_EQ(seeds[static_cast<std::size_t>(2 * x + 1)], seed);
      ASSERT_EQ(fire[static_cast<std::size_t>(199 * 320 + 2 * x)], 77);
      hot += seed == 255;
      ++drawn;
    }
    s.fire.FilterFire();
    // Row 98 reads the seeds (its fourth term is below the grid), then row 99 is overwritten.
    for (int x = 1; x < 160; ++x) {
      const int right = x < 159 ? seeds[static_cast<std::size_t>(2 * x + 2)] : 77;
      const int sum = seeds[static_cast<std::size_t>(2 * x - 2)] +
                      seeds[static_cast<std::size_t>(2 * x)] + right;
      ASSERT_EQ(CellAt(fire, x, 98), sum / 4) << "frame " << frame << " x " << x;
    }
    ASSERT_TRUE(std::all_of(fire.begin() + 198 * 320, fire.end(), [](auto b) { return b == 0; }));
  }
  EXPECT_NEAR(static_cast<double>(hot) / drawn, 0.2, 0.03);
}

// ---------------------------------------------------------------------------------------------
// The message schedule

// Checks one composed frame in the message band (cell rows 30-69, which no heat from the
// bottom reaches in the frames these tests run): the fire holds `stamped` at 255, the display
// holds the fire plus `overlaid` at 255, and nothing else.
void ExpectMessageBand(const StartedFire& s, int stamped, int overlaid, const char* label) {
  const std::vector<bool> none(160 * 100, false);
  const std::vector<bool> stamp = stamped >= 0 ? MessageCells(s.pc, stamped) : none;
  const std::vector<bool> overlay = overlaid >= 0 ? MessageCells(s.pc, overlaid) : none;
  for (int y = 30; y < 70; ++y) {
    for (int x = 0; x < 160; ++x) {
      ASSERT_EQ(CellAt(s.fire.FireCanvas, x, y), Flag(stamp, x, y) ? 255 : 0)
          << label << " fire cell " << x << "," << y;
      ASSERT_EQ(CellAt(s.fire.DisplayCanvas, x, y),
                Flag(stamp, x, y) || Flag(overlay, x, y) ? 255 : 0)
          << label << " display cell " << x << "," << y;
    }
  }
}

TEST(CheerfireSchedule, EachPhaseStampsOrOverlaysItsMessage) {
  struct Case {
    std::uint8_t counter;   // at the start of the frame
    int stamped, overlaid;  // message indexes, -1 for none
  };
  const Case cases[] = {
      {0, -1, 0},  // the first frame of the run shows message 0 crisp
      {7, -1, 0},
      {8, 0, -1},  // phase 8: stamped into the fire, nothing drawn over it
      {9, -1, -1},
      {14, -1, -1},
      {15, -1, 1},  // the last frame of a block already shows the
                    // next message
      {16, -1, 1},
      {88, 5, -1},
      {96, -1, 6},
      {192, -1, 12},
      {200, 12, -1},
      {247, -1, 15},
      {248, 15, -1},
      {255, -1, 0},  // the counter wraps to 0: message 0 again
  };
  for (const Case& c : cases) {
    StartedFire s;
    s.fire.FrameCounter = c.counter;
    s.fire.ComposeFrame();
    EXPECT_EQ(s.fire.FrameCounter, static_cast<std::uint8_t>(c.counter + 1));
    const std::string label = "counter " + std::to_string(c.counter);
    ExpectMessageBand(s, c.stamped, c.overlaid, label.c_str());
    // Outside the overlaid cells the display is exactly the fire.
    const std::vector<bool> overlay =
        c.overlaid >= 0 ? MessageCells(s.pc, c.overlaid) : std::vector<bool>(16'000, false);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 160; ++x) {
        if (Flag(overlay, x, y)) continue;
        const std::size_t o = CellOffset(x, y);
        for (const std::size_t byte : {o, o + 1, o + 320, o + 321}) {
          ASSERT_EQ(s.fire.DisplayCanvas[byte], s.fire.FireCanvas[byte]) << label;
        }
      }
    }
  }
}

TEST(CheerfireSchedule, MessagesAreCentredOnTheMiddleOfTheGrid) {
  const int expected_columns[16] = {20, 20, 20, 20, 20, 40, 68, 8, 8, 32, 8, 4, 0, 8, 44, 68};
  for (std::size_t k = 0; k < 16; ++k) {
    const Text text = cheerfire::Messages[k];
    EXPECT_EQ(cheerfire::MessageColumn(text), expected_columns[k]) << k;
    EXPECT_EQ(cheerfire::MessageColumn(text) + 8 * text.size() + cheerfire::MessageColumn(text),
              160u)
        << k;
  }
  // Message 12 fills the width: its boxes are cell columns 0-159; its first glyph, 's', has
  // cells in column 0.
  platform::Machine pc;
  const std::vector<bool> cells = MessageCells(pc, 12);
  bool in_column_0 = false;
  for (int y = 46; y < 54; ++y) in_column_0 = in_column_0 || Flag(cells, 0, y);
  EXPECT_TRUE(in_column_0);
}

TEST(CheerfireSchedule, StampedMessageBurnsAwayUpward) {
  StartedFire s;
  s.fire.FrameCounter = 8;
  s.fire.ComposeFrame();
  const std::vector<bool> stamp = MessageCells(s.pc, 0);
  auto band_heat = [&](int first_row, int last_row) {
    long total = 0;
    for (int y = first_row; y <= last_row; ++y) {
      for (int x = 0; x < 160; ++x) total += CellAt(s.fire.FireCanvas, x, y);
    }
    return total;
  };
  long previous = band_heat(30, 60);
  EXPECT_EQ(band_heat(30, 45), 0);
  for (int frame = 9; frame < 15; ++frame) {
    s.fire.ComposeFrame();
    // Phases 9-14 draw nothing over the fire.
    EXPECT_TRUE(std::equal(s.fire.FireCanvas.begin(), s.fire.FireCanvas.end(),
                           s.fire.DisplayCanvas.begin()))
        << frame;
    const long now = band_heat(30, 60);
    EXPECT_LT(now, previous) << frame;  // averaging with the cold cells around it cools it
    previous = now;
  }
  EXPECT_GT(band_heat(30, 45), 0);  // the heat has risen above the text's top row
  int still_white = 0;
  for (int y = 46; y < 54; ++y) {
    for (int x = 0; x < 160; ++x)
      still_white += Flag(stamp, x, y) && CellAt(s.fire.FireCanvas, x, y) == 255;
  }
  EXPECT_LT(still_white, 10);
}

TEST(CheerfireSchedule, WrapShowsMessageZeroOverTheRemainsOfMessageFifteen) {
  StartedFire s;
  s.fire.FrameCounter = 248;  // message 15 is stamped in this frame
  for (int frame = 248; frame <= 255; ++frame) s.fire.ComposeFrame();
  EXPECT_EQ(s.fire.FrameCounter, 0);
  const std::vector<bool> crisp = MessageCells(s.pc, 0);
  int remains = 0;
  for (int y = 30; y < 60; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (Flag(crisp, x, y)) {
        ASSERT_EQ(CellAt(s.fire.DisplayCanvas, x, y), 255) << x << "," << y;
      } else {
        ASSERT_EQ(CellAt(s.fire.DisplayCanvas, x, y), CellAt(s.fire.FireCanvas, x, y));
        remains += CellAt(s.fire.FireCanvas, x, y) != 0;
      }
    }
  }
  EXPECT_GT(remains, 20);  // the burning "..." still shows around message 0
}

}  // namespace
