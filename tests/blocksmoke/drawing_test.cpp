/*
 * Checks the smoke palette and the routines that clear, darken and draw into the 64 KiB work
 * buffer, one routine per test. Each test builds its own fixture, so no state passes between them.
 * The buffer tests put known bytes in place, call the routine and compare the result byte by byte
 * with values from case tables, LogoImage or FrameTable. The first 64,000 bytes are the 320 by 200
 * picture; the 1,536 after it form a band that darkening and cell drawing must leave alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "blocksmoke/block_smoke.h"
#include "blocksmoke/frame_table.h"
#include "blocksmoke/logo_image.h"
#include "platform/machine.h"
#include "tests/blocksmoke/work_buffer_fixture.h"
#include "tests/support/dac_entry_print.h"

namespace {

using blocksmoke_testing::WorkBufferFixture;
using platform::DacEntry;

// Records the order of DAC writes, which the final colours cannot show; the colours themselves are
// read back from the DAC.
class DacWriteLog : public platform::MachineProbe {
 public:
  void OnDacWrite(std::uint8_t index, DacEntry, platform::Tick) override {
    indexes.push_back(index);
  }
  std::vector<std::uint8_t> indexes;
};

TEST(BlockSmokePalette, EntriesFollowTheRampWithItsWrapsAndTheLogoColours) {
  WorkBufferFixture f;
  DacWriteLog log;
  f.pc.set_probe(&log);
  // The probe is already attached here, yet the expected log holds just the palette routine's
  // writes, so the mode set must not report any of its own.
  f.pc.SetVideoMode(0x13);
  f.smoke.LoadSmokePalette();

  struct Entry {
    std::uint8_t index;
    DacEntry colour;
  };
  // Entry i of the ramp has red 4 + i/2 and green and blue i/2, each modulo 64. Entry 100 gives
  // 54, 50, 50; at 120 red reaches 64 and wraps to 0; at 132 red 70 becomes 6 and green 66 becomes
  // 2. Entries 128-131 hold the logo colours instead.
  const Entry entries[] = {
      {0, {4, 0, 0}},      {1, {4, 0, 0}},     {2, {5, 1, 1}},      {7, {7, 3, 3}},
      {16, {12, 8, 8}},    {63, {35, 31, 31}}, {100, {54, 50, 50}}, {118, {63, 59, 59}},
      {119, {63, 59, 59}}, {120, {0, 60, 60}}, {127, {3, 63, 63}},  {128, {32, 0, 8}},
      {129, {0, 0, 0}},    {130, {0, 32, 0}},  {131, {20, 20, 63}}, {132, {6, 2, 2}},
      {254, {3, 63, 63}},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(f.pc.video().dac(e.index), e.colour) << "entry " << int{e.index};
  }
  EXPECT_EQ(f.pc.video().dac(255), platform::DefaultPalette256()[255]) << "entry 255 is not ours";

  std::vector<std::uint8_t> order;
  for (unsigned i = 0; i <= 254; ++i) order.push_back(static_cast<std::uint8_t>(i));
  // The logo colours are written after the ramp has passed over the same entries; the other way
  // round the ramp would overwrite them. That makes 255 + 4 = 259 writes.
  order.insert(order.end(), {128, 129, 130, 131});
  EXPECT_EQ(log.indexes, order);
}

TEST(BlockSmokeDrawing, ClearZeroesAllSixtyFourKibibytes) {
  WorkBufferFixture f;
  std::fill(f.buffer().begin(), f.buffer().end(), std::uint8_t{0xA5});
  f.smoke.ClearWorkBuffer();
  for (std::uint32_t o = 0; o < 65'536; ++o) ASSERT_EQ(f.buffer()[o], 0) << o;
}

TEST(BlockSmokeDrawing, DarkenDividesThePictureByEightAndLeavesTheBand) {
  struct Case {
    std::uint8_t before, after;
  };
  // The division rounds down, so 7 goes to 0 and 8 is the smallest value that leaves anything.
  const Case cases[] = {{255, 31}, {131, 16}, {100, 12}, {63, 7}, {7, 0}, {8, 1}};
  WorkBufferFixture f;
  // Darkening would turn 0xA5 (165) into 20, so a pass that ran beyond the picture would show in
  // the band.
  std::fill(f.buffer().begin(), f.buffer().end(), std::uint8_t{0xA5});
  for (std::uint32_t o = 0; o < 64'000; ++o) f.buffer()[o] = cases[o % std::size(cases)].before;
  f.smoke.DarkenWorkBuffer();
  for (std::uint32_t o = 0; o < 64'000; ++o) {
    ASSERT_EQ(f.buffer()[o], cases[o % std::size(cases)].after) << o;
  }
  for (std::uint32_t o = 64'000; o < 65'536; ++o) ASSERT_EQ(f.buffer()[o], 0xA5) << o;
}

TEST(BlockSmokeDrawing, LogoLandsAtTwoTenOneFiftyOverTheHaze) {
  constexpr std::uint8_t kHaze = 9;
  WorkBufferFixture f;
  f.FillPicture(kHaze);
  f.smoke.DrawLogo();
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      std::uint8_t expected = kHaze;
      if (x >= 210 && x < 315 && y >= 150 && y < 198) {
        // Stored rows are 105 bytes wide, the same as the drawn width: screen pixel (275, 150)
        // reads index 65.
        const std::uint8_t logo = blocksmoke::LogoImage[105 * (y - 150) + (x - 210)];
        if (logo != 0) expected = logo;  // the zeros are transparent
      }
      ASSERT_EQ(f.At(x, y), expected) << x << ", " << y;
    }
  }
  // The outline's top at stored columns 65-72 of row 0; the 49th stored row never shows.
  EXPECT_EQ(f.At(275, 150), blocksmoke::kLogoBlack);
  EXPECT_EQ(f.At(274, 150), kHaze);
  EXPECT_EQ(f.At(210 + 47, 198), kHaze);
}

// The position names the frame before the one drawn; the last step's frame 200 is past the
// table and draws the empty frame 0.
TEST(BlockSmokeDrawing, CellFrameDrawsTheFrameAfterThePositionAsBlocks) {
  struct Case {
    std::uint16_t position;
    std::size_t frame;
  };
  // The frame is position / 160 + 1: 2,560 / 160 = 16 gives frame 17, and 160 * 198 gives 199, the
  // last one in the table.
  const Case cases[] = {{0, 1}, {2'560, 17}, {160 * 66, 67}, {160 * 198, 199}, {160 * 199, 0}};
  constexpr std::uint8_t kHaze = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    WorkBufferFixture f;
    f.FillPicture(kHaze);
    f.smoke.DrawCellFrame(c.position);
    const std::uint8_t* cells = blocksmoke::FrameTable.data() + 160 * c.frame;
    for (std::uint32_t y = 0; y < 200; ++y) {
      for (std::uint32_t x = 0; x < 320; ++x) {
        // A frame is 16 by 10 cells, each drawn as a 20 by 20 block: pixel (45, 30) belongs to
        // cell 16 * 1 + 2 = 18. A zero cell leaves the haze beneath it untouched.
        const bool lit = cells[16 * (y / 20) + x / 20] != 0;
        ASSERT_EQ(f.At(x, y), lit ? 63 : kHaze) << x << ", " << y;
      }
    }
    for (std::uint32_t o = 64'000; o < 65'536; ++o) ASSERT_EQ(f.buffer()[o], 0) << o;
  }
}

}  // namespace
