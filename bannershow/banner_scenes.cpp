// The banner: a red field with a white cross, scrolled in at the bottom of the band, raised to
// the top, and later recoloured through its two DAC entries.

#include "bannershow/bannershow.h"

namespace bannershow {

namespace {

constexpr int kBandLeft = 110;  // screen columns 110-199
constexpr int kRowBytes = 320;

}  // namespace

void BannerShow::BuildBanner() {
  BannerTable.fill(kBannerFieldColour);
  for (int row = 0; row < kBannerRows; ++row) {
    for (int column = 27; column <= 41; ++column) {
      BannerTable[static_cast<std::size_t>(column * kBannerRows + row)] = kBannerCrossColour;
    }
  }
  for (int column = 0; column < kBannerColumns; ++column) {
    for (int row = 15; row <= 27; ++row) {
      BannerTable[static_cast<std::size_t>(column * kBannerRows + row)] = kBannerCrossColour;
    }
  }
}

void BannerShow::MoveBandRowUp(int row) {
  const auto source = static_cast<std::uint16_t>(row * kRowBytes + kBandLeft);
  const auto destination = static_cast<std::uint16_t>((row - 1) * kRowBytes + kBandLeft);
  machine.MoveBytes(source, destination, kBannerColumns);
}

void BannerShow::ScrollBannerIn() {
  // The banner enters at the bottom edge, its top row first, one row a step.
  for (int banner_row = 0; banner_row < kBannerRows; ++banner_row) ScrollBannerStep(banner_row);
}

void BannerShow::ScrollBannerStep(int banner_row) {
  // Upwards in increasing row order, so each row is read before it is overwritten. Row 157 only
  // ever receives a still blank row 158, so it stays blank.
  for (int row = 158; row <= 199; ++row) MoveBandRowUp(row);
  for (int column = 0; column < kBannerColumns; ++column) {
    PutPixel(static_cast<std::uint16_t>(kBandLeft + column), 199, BannerEntry(column, banner_row));
  }
}

void BannerShow::RaiseBanner() {
  for (int top_row = 158; top_row >= 1; --top_row) RaiseBannerStep(top_row);
}

void BannerShow::RaiseBannerStep(int top_row) {
  // The 42 banner rows and the one below them, which wipes out the trail. The first step reads
  // band row 200, bytes 64,110-64,199 past the picture, which the mode set left 0: that content
  // is what fills the band below the rising banner.
  for (int row = top_row; row <= top_row + kBannerRows; ++row) MoveBandRowUp(row);
}

void BannerShow::MorphBannerColours() {
  for (std::uint8_t a = 1; a <= 63; ++a) {
    machine.SetDacEntry(kBannerFieldColour, static_cast<std::uint8_t>(63 - a), 0, a);
    // Not a 55-frame delay: the calls after the first return at once while the retrace lasts,
    // so a step takes from almost no time to a frame or more, as the time of 55 status reads
    // compares with the length of a retrace.
    HoldRetraces(55);
    machine.SetDacEntry(kBannerCrossColour, 63, 63, static_cast<std::uint8_t>(63 - a));
  }
}

void BannerShow::HoldRetraces(int calls) {
  for (int call = 0; call < calls; ++call) machine.WaitRetraceActive();
}

}  // namespace bannershow
