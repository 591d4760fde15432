// The burns and the stretch, in place in VideoMemory: values, waits, bounds and the results of
// the in-place order.

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "bannershow/bannershow.h"
#include "tests/bannershow/screen_helpers.h"

namespace {

using bannershow::BannerShow;
using bannershow_testing::ChangedOffsets;
using bannershow_testing::FillWithPattern;
using bannershow_testing::Pixel;
using bannershow_testing::Snapshot;

enum class Band { kLower, kMiddle };

void Burn(BannerShow& show, Band band) {
  if (band == Band::kLower) {
    show.BurnLowerBand();
  } else {
    show.BurnMiddleBand();
  }
}

TEST(BannershowBurn, ZeroBandStaysZeroWithoutAWait) {
  for (const Band band : {Band::kLower, Band::kMiddle}) {
    platform::Machine machine;
    BannerShow show(machine);
    Burn(show, band);
    for (const std::uint8_t byte : machine.video().memory()) ASSERT_EQ(byte, 0);
    EXPECT_EQ(machine.counts().wait_retrace_active, 0u);
  }
}

TEST(BannershowBurn, TapSumGivesTheStoredValueAndHotOnesWait) {
  // The lower band's first pixel, row 199 column 0 (offset 63,680), is the only one whose taps
  // include offset 64,320, past the picture, so a sum placed there reaches exactly one pixel.
  struct Case {
    std::vector<std::pair<std::uint16_t, std::uint8_t>> taps;
    std::uint8_t stored;
    std::uint64_t waits;
  };
  const std::vector<Case> cases = {
      {{{64'320, 44}}, 11, 0},
      {{{64'320, 47}}, 11, 0},
      {{{64'320, 48}}, 10, 1},
      {{{64'320, 51}}, 10, 1},
      {{{64'320, 8}}, 2, 0},
      {{{64'320, 255}, {63'681, 255}, {63'678, 255}, {63'360, 255}}, 253, 0},
  };
  for (const Case& c : cases) {
    platform::Machine machine;
    for (const auto& [offset, value] : c.taps) machine.video().memory()[offset] = value;
    BannerShow show(machine);
    show.BurnLowerBand();
    EXPECT_EQ(machine.video().memory()[63'680], c.stored) << int{c.taps[0].second};
    // The 1,020 case spreads hot values left and up, so only the sums below 52 count waits.
    if (c.stored != 253) {
      EXPECT_EQ(machine.counts().wait_retrace_active, c.waits) << int{c.taps[0].second};
    }
  }
}

TEST(BannershowBurn, BottomTapsReachPastThePicture) {
  // Row 198 takes its bottom tap from offsets 64,000-64,320: a byte there burns into it.
  platform::Machine machine;
  machine.video().memory()[64'100] = 48;  // bottom tap of (100, 198)
  BannerShow show(machine);
  show.BurnLowerBand();
  EXPECT_EQ(Pixel(machine, 100, 198), 10);
  EXPECT_EQ(machine.counts().wait_retrace_active, 1u);
}

// The pixels that one pixel of 200 at P leaves after BurnMiddleBand, relative to P.
const std::map<std::pair<int, int>, std::uint8_t>& SinglePixelBurn() {
  static const std::map<std::pair<int, int>, std::uint8_t> kValues = {
      {{0, 1}, 48},  {{-1, 1}, 10}, {{-2, 1}, 2},  {{2, 0}, 48},  {{1, 0}, 10}, {{0, 0}, 2},
      {{0, -1}, 10}, {{-1, -1}, 5}, {{-2, -1}, 1}, {{2, -2}, 10}, {{1, -2}, 5}, {{0, -2}, 1},
      {{0, -3}, 2},  {{-1, -3}, 1}, {{2, -4}, 2},  {{1, -4}, 1},
  };
  return kValues;
}

TEST(BannershowBurn, SinglePixelSpreadsRightDownThenLeftUpAsTheInPlaceOrderGives) {
  // The hot pixels lie at P + 320, P + 319, P + 2, P + 1, P - 320 and P - 638; only those above
  // offset 20,000 wait in the middle band.
  struct Case {
    unsigned x, y;
    std::uint64_t waits;
  };
  const std::vector<Case> cases = {
      {40, 78, 6},   // offset 25,000
      {159, 62, 3},  // offset 19,999: P + 2 is 20,001 and waits, P + 1 is 20,000 and does not
      {158, 62, 2},  // offset 19,998
      {100, 55, 0},  // offset 17,700
  };
  for (const Case& c : cases) {
    platform::Machine machine;
    Pixel(machine, c.x, c.y) = 200;
    BannerShow show(machine);
    show.BurnMiddleBand();
    std::map<std::pair<int, int>, std::uint8_t> left;
    for (unsigned y = 0; y < 200; ++y) {
      for (unsigned x = 0; x < 320; ++x) {
        if (Pixel(machine, x, y) == 0) continue;
        left[{static_cast<int>(x) - static_cast<int>(c.x),
              static_cast<int>(y) - static_cast<int>(c.y)}] = Pixel(machine, x, y);
      }
    }
    EXPECT_EQ(left, SinglePixelBurn()) << c.x << "," << c.y;
    EXPECT_EQ(machine.counts().wait_retrace_active, c.waits) << c.x << "," << c.y;
  }
}

TEST(BannershowBurn, EachBandWritesOnlyItsOwnOffsets) {
  struct Case {
    Band band;
    std::uint32_t first, last;
  };
  for (const Case& c : {Case{Band::kLower, 63'680, 49'000}, Case{Band::kMiddle, 29'000, 16'000}}) {
    platform::Machine machine;
    FillWithPattern(machine);
    const auto before = Snapshot(machine);
    BannerShow show(machine);
    Burn(show, c.band);
    const auto changed = ChangedOffsets(before, Snapshot(machine));
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front() >= c.last && changed.back() <= c.first, true)
        << changed.front() << " to " << changed.back();
    // Each offset is read four times and written once.
    EXPECT_EQ(machine.counts().video_writes, c.first - c.last + 1);
    EXPECT_EQ(machine.counts().video_reads, 4 * (c.first - c.last + 1));
  }
}

TEST(BannershowStretch, RowPictureIsReducedAndRowsAbove22KeepTheirColumnZero) {
  platform::Machine machine;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) Pixel(machine, x, y) = static_cast<std::uint8_t>(y);
  }
  BannerShow show(machine);
  show.StretchScreen();
  for (unsigned y = 0; y < 200; ++y) {
    const unsigned expected = y <= 21 || y >= 192 ? y : (67 * y) / 64;
    for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(Pixel(machine, x, y), expected) << x << "," << y;
  }
  EXPECT_EQ(Pixel(machine, 5, 22), 23);
  EXPECT_EQ(Pixel(machine, 5, 191), 199);
  EXPECT_EQ(machine.counts().wait_retrace_active, 0u);
  EXPECT_EQ(machine.counts().video_writes, 192u * 320u);
}

TEST(BannershowStretch, ColumnPictureIsMagnifiedAndRowsAbove22TakeColumnZero) {
  platform::Machine machine;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) Pixel(machine, x, y) = static_cast<std::uint8_t>(x);
  }
  BannerShow show(machine);
  show.StretchScreen();
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      unsigned expected = ((60 * x) / 64) % 256;
      if (y <= 21) expected = 0;
      if (y >= 192) expected = x % 256;
      ASSERT_EQ(Pixel(machine, x, y), expected) << x << "," << y;
    }
  }
}

TEST(BannershowStretch, PixelsTakeTheirSourcesAndTheBottomRowsSurviveEveryPass) {
  platform::Machine machine;
  FillWithPattern(machine, 7);
  const auto before = Snapshot(machine);
  BannerShow show(machine);
  show.StretchScreen();
  EXPECT_EQ(Pixel(machine, 319, 191), before[320 * 199 + 299]);
  EXPECT_EQ(Pixel(machine, 16, 100), before[320 * 104 + 15]);
  for (int pass = 1; pass < 37; ++pass) show.StretchScreen();
  const auto after = Snapshot(machine);
  for (std::uint32_t o = 192 * 320; o < after.size(); ++o) ASSERT_EQ(after[o], before[o]) << o;
}

}  // namespace
