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

// Divides the picture by eight; the band stays untouched (and zero).
void BlockSmoke::DarkenWorkBuffer() {
  for (std::uint32_t o = 0; o < kPictureBytes; ++o) {
    WorkBuffer[o] = static_cast<std::uint8_t>(WorkBuffer[o] >> 3);
  }
}

// The 49th stored row is never drawn; the logo ends at picture row 197, the last one shown.
void BlockSmoke::DrawLogo() {
  for (std::uint32_t j = 0; j < kLogoDrawnRows; ++j) {
    for (std::uint32_t i = 0; i < kLogoWidth; ++i) {
      const std::uint8_t v = LogoImage[kLogoWidth * j + i];
      if (v != 0) WorkBuffer[kRowBytes * (kLogoTop + j) + kLogoLeft + i] = v;
    }
  }
}

// Picture row y + 1 shows as screen row y; screen rows 198 and 199 keep the mode set's zeros.
void BlockSmoke::PresentWorkBuffer() {
  machine.MoveBytes(WorkBuffer.subspan(kShownFirst, kShownBytes), 0);
}

}  // namespace blocksmoke
