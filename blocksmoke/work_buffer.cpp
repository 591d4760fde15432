// The plain drawing routines on WorkBuffer: clear, cell blocks, darkening, the logo and the copy
// to the screen.
#include <algorithm>

#include "blocksmoke/block_smoke.h"
#include "blocksmoke/frame_table.h"
#include "blocksmoke/logo_image.h"

namespace blocksmoke {

namespace {

constexpr std::uint32_t kRowBytes = 320;
constexpr std::uint32_t kPictureBytes = 64'000;
constexpr std::uint8_t kBlockValue = 63;
// Rows 1-198: the rows the filter rewrites and the only ones shown.
constexpr std::uint32_t kShownFirst = kRowBytes;
constexpr std::uint32_t kShownBytes = 198 * kRowBytes;

}  // namespace

// The band past the picture too: the filter reads it as zeros through its +644 and scattered
// taps, and nothing writes it again.
void BlockSmoke::ClearWorkBuffer() {
  std::fill(WorkBuffer.begin(), WorkBuffer.end(), std::uint8_t{0});
}

void BlockSmoke::DrawCellFrame(std::uint16_t position) {
  // The frame after the one the position points at. At the last step of a cycle (position
  // 31,840) that is frame 200, one past the table: the count wraps to frame 0, which is empty,
  // so that step draws nothing and lets the haze fade. The position itself still takes its 200
  // values.
  const std::size_t frame = (position / kFrameBytes + 1) % kFrameCount;
  const std::uint8_t* cells = FrameTable.data() + frame * kFrameBytes;
  for (std::uint32_t r = 0; r < kCellRows; ++r) {
    for (std::uint32_t c = 0; c < kCellColumns; ++c) {
      if (cells[r * kCellColumns + c] == 0) continue;  // an empty cell lets the old haze through
      const std::uint32_t corner = r * kCellPixels * kRowBytes + c * kCellPixels;
      for (std::uint32_t y = 0; y < kCellPixels; ++y) {
        std::fill_n(WorkBuffer.begin() + corner + y * kRowBytes, kCellPixels, kBlockValue);
      }
    }
  }
}

// Divides the picture by eight; the band stays untouched (and zero). Through a local pointer:
// a byte store through WorkBuffer[o] may alias the span's own pointer, which would be reloaded
// for every byte and keep the loop from being vectorised. Every byte depends only on itself, so
// the order does not matter here.
void BlockSmoke::DarkenWorkBuffer() {
  std::uint8_t* const b = WorkBuffer.data();
  for (std::uint32_t o = 0; o < kPictureBytes; ++o) {
    b[o] = static_cast<std::uint8_t>(b[o] >> 3);
  }
}

namespace {

// One row of the logo over the picture; its zeros are transparent. The pointers cannot overlap
// (the image is a table, `to` lies in WorkBuffer), and saying so with __restrict, with a store
// of every byte (the old one where the image is transparent), lets the row be vectorised
// without a run-time overlap test. The compiler's cheapest vectorising keeps to loops of whole
// vectors, hence the 96 bytes and the 9 after them.
constexpr std::uint32_t kLogoVectorBytes = 96;
static_assert(kLogoVectorBytes <= kLogoWidth && kLogoVectorBytes % 16 == 0);

void DrawLogoRow(const std::uint8_t* __restrict from, std::uint8_t* __restrict to) {
  for (std::uint32_t i = 0; i < kLogoVectorBytes; ++i) to[i] = from[i] != 0 ? from[i] : to[i];
  for (std::uint32_t i = kLogoVectorBytes; i < kLogoWidth; ++i) {
    to[i] = from[i] != 0 ? from[i] : to[i];
  }
}

}  // namespace

// The 49th stored row is never drawn; the logo ends at picture row 197, the last one shown.
void BlockSmoke::DrawLogo() {
  std::uint8_t* const b = WorkBuffer.data();
  for (std::uint32_t j = 0; j < kLogoDrawnRows; ++j) {
    DrawLogoRow(LogoImage.data() + kLogoWidth * j, b + kRowBytes * (kLogoTop + j) + kLogoLeft);
  }
}

// Picture row y + 1 shows as screen row y; screen rows 198 and 199 keep the mode set's zeros.
void BlockSmoke::PresentWorkBuffer() {
  machine.MoveBytes(WorkBuffer.subspan(kShownFirst, kShownBytes), 0);
}

}  // namespace blocksmoke
