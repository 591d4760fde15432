/*
 * Draws the panel's rectangles, pixel rows and text straight into the caller's buffer. Colours
 * pass through Pixel, which puts them in the buffer's order, and Fill, Row and Text each clip to
 * the width and height before they write. Outline is built from Fill and TextRight from Text, so
 * they need no clipping of their own.
 */
#include "host/inspector/panel_canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/rom_font.h"

namespace host {

namespace {

constexpr int kGlyph = 8;

}  // namespace

// Bits above the low 24 are dropped and alpha is always full. 0xFF8000 becomes 0xFFFF8000 for
// kArgbWords and 0xFF0080FF for the other order.
std::uint32_t PanelCanvas::Pixel(std::uint32_t rgb) const {
  const std::uint32_t red = rgb >> 16 & 0xFFu;
  const std::uint32_t green = rgb >> 8 & 0xFFu;
  const std::uint32_t blue = rgb & 0xFFu;
  // Bytes in memory are the low byte first: the hosts we build for are little-endian.
  return order_ == PixelOrder::kArgbWords ? 0xFF000000u | red << 16 | green << 8 | blue
                                          : 0xFF000000u | blue << 16 | green << 8 | red;
}

void PanelCanvas::Fill(const PanelRect& rect, std::uint32_t rgb) {
  const int left = std::max(rect.x, 0);
  const int right = std::min(rect.x + rect.width, width_);
  const int top = std::max(rect.y, 0);
  const int bottom = std::min(rect.y + rect.height, height_);
  // Also keeps a negative width from turning into a huge unsigned count below.
  if (left >= right || top >= bottom) return;
  // The first row pixel by pixel, the others copied from it (the C library's copy is the
  // fastest way through memory there is).
  std::uint32_t* first =
      pixels_ + static_cast<std::size_t>(top) * pitch_ + static_cast<std::size_t>(left);
  const auto count = static_cast<std::size_t>(right - left);
  std::fill_n(first, count, Pixel(rgb));
  for (int y = top + 1; y < bottom; ++y) {
    // `pitch_` counts pixels, not bytes, as the pointer steps by 32-bit words; only the copy's
    // length is in bytes.
    std::memcpy(first + static_cast<std::size_t>(y - top) * pitch_, first,
                count * sizeof(std::uint32_t));
  }
}

void PanelCanvas::Row(int x, int y, const std::uint32_t* rgb, int count) {
  if (y < 0 || y >= height_) return;
  std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * pitch_;
  // Starts at the first colour that lands inside the buffer: with x at -3, that is rgb[3], drawn
  // in column 0.
  for (int i = std::max(0, -x); i < count && x + i < width_; ++i) {
    row[x + i] = Pixel(rgb[i]);
  }
}

void PanelCanvas::Outline(const PanelRect& rect, std::uint32_t rgb, int thickness) {
  // The four bars overlap at the corners, which doesn't show because the colour is opaque.
  Fill({rect.x, rect.y, rect.width, thickness}, rgb);
  Fill({rect.x, rect.y + rect.height - thickness, rect.width, thickness}, rgb);
  Fill({rect.x, rect.y, thickness, rect.height}, rgb);
  Fill({rect.x + rect.width - thickness, rect.y, thickness, rect.height}, rgb);
}

namespace {

// The micro sign in the manner of the ROM's own 'u', its stem down the left.
constexpr std::uint8_t kMicroGlyph[8] = {0x00, 0x00, 0x66, 0x66, 0x66, 0x7C, 0x60, 0xC0};

}  // namespace

int PanelCanvas::Text(int x, int y, std::string_view text, std::uint32_t rgb) {
  const std::uint32_t pixel = Pixel(rgb);
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    const std::uint8_t code = byte < 0x80 ? byte : static_cast<std::uint8_t>('?');
    for (int row = 0; row < kGlyph; ++row) {
      const int py = y + row;
      if (py < 0 || py >= height_) continue;
      const std::uint8_t bits =
          c == kMicroSign ? kMicroGlyph[row]
                          : platform::RomGlyphRow(code, static_cast<std::uint8_t>(row));
      for (int column = 0; column < kGlyph; ++column) {
        const int px = x + column;
        // The glyph's leftmost pixel is the high bit of its row. Clear bits are skipped, so what
        // was drawn behind the text stays visible between the strokes.
        if ((bits & (0x80u >> column)) == 0 || px < 0 || px >= width_) continue;
        pixels_[static_cast<std::size_t>(py) * pitch_ + static_cast<std::size_t>(px)] = pixel;
      }
    }
    // Moves on for clipped characters as well, so the returned x depends on the text's length
    // alone.
    x += kGlyph;
  }
  return x;
}

void PanelCanvas::TextRight(int right, int y, std::string_view text, std::uint32_t rgb) {
  // `right` is exclusive: five characters ending at 100 start at 60 and fill columns up to 99.
  Text(right - static_cast<int>(text.size()) * kGlyph, y, text, rgb);
}

std::uint32_t InkOn(std::uint32_t rgb) {
  // The weights add up to 1000, so the sum runs from 0 to 255,000 in whole numbers. Pure green
  // gives 149,685 and gets black ink; pure red gives 76,245 and gets white.
  const std::uint32_t luma =
      (rgb >> 16 & 0xFFu) * 299 + (rgb >> 8 & 0xFFu) * 587 + (rgb & 0xFFu) * 114;
  return luma > 140'000 ? 0x000000u : 0xFFFFFFu;
}

}  // namespace host
