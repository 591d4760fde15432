// Pixels, 3 x 3 blocks and bold ROM-font text, written one pixel at a time into VideoMemory.

#include "bannershow/bannershow.h"

namespace bannershow {

namespace {

constexpr std::uint16_t kCellPitch = 17;  // 8 glyph columns on a 2-pixel pitch, 3-pixel blocks
constexpr std::uint16_t kBlockPitch = 2;  // neighbouring blocks overlap by one pixel

}  // namespace

void BannerShow::PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  // The offset is a 16-bit register: y * 320 + x wraps modulo 65,536, and nothing is clipped.
  const auto offset = static_cast<std::uint16_t>(y * 320u + x);
  machine.WriteVideoMemory(offset, colour);
}

void BannerShow::PutBlock(std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  for (std::uint16_t j = 0; j < 3; ++j) {
    for (std::uint16_t i = 0; i < 3; ++i) {
      PutPixel(static_cast<std::uint16_t>(x + i), static_cast<std::uint16_t>(y + j), colour);
    }
  }
}

void BannerShow::DrawBoldText(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  DrawBoldTextPaced(text, x, y, colour, false);
}

void BannerShow::TypeBoldText(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  DrawBoldTextPaced(text, x, y, colour, true);
}

void BannerShow::DrawBoldTextPaced(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour,
                                   bool typed) {
  // Character positions count from 1, so the first cell begins at x + 17, not at x: the
  // positions in the script are chosen for that.
  std::uint16_t position = 1;
  for (const char character : text) {
    const auto code = static_cast<std::uint8_t>(character);
    const auto cell_x = static_cast<std::uint16_t>(x + kCellPitch * position);
    for (std::uint8_t row = 0; row < 8; ++row) {
      const std::uint8_t bits = machine.RomGlyphRow(code, row);
      // One wait per glyph row, blank rows and spaces included: the typing rides the retrace.
      if (typed) machine.WaitRetraceActive();
      for (std::uint16_t column = 0; column < 8; ++column) {
        if ((bits & (0x80u >> column)) == 0) continue;
        PutBlock(static_cast<std::uint16_t>(cell_x + kBlockPitch * column),
                 static_cast<std::uint16_t>(y + kBlockPitch * row), colour);
      }
    }
    ++position;
  }
}

}  // namespace bannershow
