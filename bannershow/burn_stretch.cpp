// Burn and stretch: both rework the picture in place in VideoMemory, and the in-place order is
// part of the result (a copy of the picture would give another one).

#include "bannershow/bannershow.h"

namespace bannershow {

namespace {

constexpr std::uint16_t kRow = 320;

// A value above this is hot: it cools by 2 and costs a wait for the retrace.
constexpr unsigned kHotAbove = 11;
constexpr unsigned kCooling = 2;

}  // namespace

void BannerShow::BurnPass(std::uint16_t first_offset, std::uint16_t last_offset,
                          std::uint16_t wait_above_offset) {
  // Walks to lower offsets, so the taps at o + 1 and o + 640 read values this pass has already
  // written (inside the band) and those at o - 2 and o - 320 read values from before it. The
  // offsets are 16-bit; the lower band's bottom taps reach offsets 64,000-64,320 past the
  // picture, which hold the 0 the mode set left there.
  for (std::uint16_t o = first_offset;; --o) {
    const unsigned sum = unsigned{machine.ReadVideoMemory(static_cast<std::uint16_t>(o + 1))} +
                         machine.ReadVideoMemory(static_cast<std::uint16_t>(o - 2)) +
                         machine.ReadVideoMemory(static_cast<std::uint16_t>(o - kRow)) +
                         machine.ReadVideoMemory(static_cast<std::uint16_t>(o + 2 * kRow));
    unsigned value = sum / 4;
    if (value > kHotAbove) {
      value -= kCooling;
      if (o > wait_above_offset) machine.WaitRetraceActive();
    }
    machine.WriteVideoMemory(o, static_cast<std::uint8_t>(value));
    if (o == last_offset) break;
  }
}

void BannerShow::BurnLowerBand() {
  // Row 199 column 0 down to row 153 column 40; every hot pixel waits.
  BurnPass(63'680, 49'000, 0);
}

void BannerShow::BurnMiddleBand() {
  // Row 90 column 200 down to row 50 column 0; hot pixels wait only above row 62 column 160.
  BurnPass(29'000, 16'000, 20'000);
}

void BannerShow::StretchScreen() {
  for (unsigned y = 0; y < 200; ++y) {
    const unsigned source_y = (67 * y) / 64;
    // Rows 192-199 have no source row on the screen and keep what they hold; every pass draws
    // on them again for the rows above.
    if (source_y >= 200) continue;
    for (unsigned x = 0; x < 320; ++x) {
      const unsigned source_x = (60 * x) / 64;
      // In raster order and in place: rows 0-21 copy pixels of their own row that this pass has
      // already written, so they all take the colour of their column 0.
      const std::uint8_t value =
          machine.ReadVideoMemory(static_cast<std::uint16_t>(kRow * source_y + source_x));
      machine.WriteVideoMemory(static_cast<std::uint16_t>(kRow * y + x), value);
    }
  }
}

}  // namespace bannershow
