// The inspector panel's drawing: filled and outlined rectangles and text in the machine's ROM
// font (8 x 8, codes 0-127) on a buffer of 32-bit pixels, in either of the picture's pixel
// orders. Colours are given as 0xRRGGBB; everything drawn is opaque, and what falls outside the
// buffer is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/picture/frame_converter.h"

namespace host {

struct PanelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// The one character the panel draws beyond the ROM's 128: the micro sign, at its Latin-1 code,
// for the microseconds the panel counts in.
inline constexpr char kMicroSign = '\xB5';

class PanelCanvas {
 public:
  PanelCanvas(std::uint32_t* pixels, std::size_t pitch, int width, int height, PixelOrder order)
      : pixels_(pixels), pitch_(pitch), width_(width), height_(height), order_(order) {}

  // 0xRRGGBB as an opaque pixel of the buffer's order.
  std::uint32_t Pixel(std::uint32_t rgb) const;

  void Fill(const PanelRect& rect, std::uint32_t rgb);
  // `count` pixels from (x, y) rightwards, colour by colour (0xRRGGBB), clipped to the buffer.
  void Row(int x, int y, const std::uint32_t* rgb, int count);
  // A ring `thickness` pixels wide just inside `rect`.
  void Outline(const PanelRect& rect, std::uint32_t rgb, int thickness = 1);
  // Text from (x, y), its top left, one 8 x 8 glyph a byte; bytes past 127 other than
  // kMicroSign show as '?'.
  // Returns where the next character would go.
  int Text(int x, int y, std::string_view text, std::uint32_t rgb);
  // The text ending at `right`.
  void TextRight(int right, int y, std::string_view text, std::uint32_t rgb);

 private:
  std::uint32_t* pixels_;
  std::size_t pitch_;
  int width_;
  int height_;
  PixelOrder order_;
};

// Ink that reads on a swatch of colour 0xRRGGBB: black on light colours, white on dark ones.
std::uint32_t InkOn(std::uint32_t rgb);

}  // namespace host
