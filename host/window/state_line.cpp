/*
 * Turns text into a band of 32-bit pixels and blends such a band over a picture. The scale picked
 * from the picture's size sets the glyph cell, and the band's height follows from it and the
 * newlines in the text. Rendering fills the band with the translucent background, then stamps
 * opaque ink over it. Nothing is kept between calls; the caller provides the buffers.
 */
#include "host/window/state_line.h"

#include <algorithm>

#include "platform/rom_font.h"

namespace host {

namespace {

constexpr int kGlyphSize = 8;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
// The line has room for this many characters at least, wherever the picture is 384 wide or
// more: the program, the time, the frame and what the run does.
constexpr int kColumns = 48;

// The glyph of the character at `at`, and where the next one starts.
std::size_t NextCode(std::string_view text, std::size_t at, std::uint8_t& code) {
  const auto byte = static_cast<std::uint8_t>(text[at]);
  ++at;
  if (byte < 0x80) {
    code = byte;
    return at;
  }
  // The run of continuation bytes (10xxxxxx) ends the character, not the length its lead byte
  // announces, so a truncated sequence still gives one '?'.
  code = '?';
  while (at < text.size() && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

int StateLineScale(int picture_width, int picture_height) {
  // At 1280 x 800 the quotients are 4, 4 and 3, so the scale is 3; at 320 x 200 the last is 0 and
  // the maximum lifts it to 1.
  return std::max(1, std::min({picture_width / kPictureWidth, picture_height / kPictureHeight,
                               picture_width / (kColumns * kGlyphSize)}));
}

int StateLineHeight(int scale) {
  return (kGlyphSize + 2) * scale;
}

int StateLinesHeight(std::string_view text, int scale) {
  return static_cast<int>(1 + std::count(text.begin(), text.end(), '\n')) * StateLineHeight(scale);
}

void RenderStateLine(std::string_view text, int scale, int width, std::uint32_t* pixels,
                     std::size_t pitch) {
  const int height = StateLinesHeight(text, scale);
  for (int y = 0; y < height; ++y) {
    std::fill_n(pixels + static_cast<std::size_t>(y) * pitch, std::max(0, width),
                kStateLineBackground);
  }
  const int cell = kGlyphSize * scale;
  int left = cell / 2;
  int top = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      ++at;
      left = cell / 2;
      top += StateLineHeight(scale);
      continue;
    }
    std::uint8_t code = 0;
    at = NextCode(text, at, code);
    // `left` stays put here, so the rest of the line is skipped too, until a newline resets it.
    if (left + cell > width) continue;
    for (int row = 0; row < kGlyphSize; ++row) {
      const std::uint8_t bits = platform::RomGlyphRow(code, static_cast<std::uint8_t>(row));
      if (bits == 0) continue;
      for (int dy = 0; dy < scale; ++dy) {
        std::uint32_t* out = pixels +
                             static_cast<std::size_t>(top + scale + row * scale + dy) * pitch +
                             static_cast<std::size_t>(left);
        for (int column = 0; column < kGlyphSize; ++column) {
          if ((bits & (0x80u >> column)) == 0) continue;
          std::fill_n(out + column * scale, scale, kStateLineInk);
        }
      }
    }
    left += cell;
  }
}

void BlendOver(const std::uint32_t* band, std::uint32_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t top = band[i];
    const std::uint32_t alpha = top >> 24;
    if (alpha == 0xFF) {
      pixels[i] = top;
      continue;
    }
    const std::uint32_t under = pixels[i];
    std::uint32_t out = 0xFF000000u;
    for (std::uint32_t shift = 0; shift < 24; shift += 8) {
      const std::uint32_t a = top >> shift & 0xFFu;
      const std::uint32_t b = under >> shift & 0xFFu;
      // Adding 127 rounds to nearest: black at alpha 192 over 100 gives (6300 + 127) / 255 = 25.
      // The quotient is at most 255, so no component spills into the next.
      out |= (a * alpha + b * (255 - alpha) + 127) / 255 << shift;
    }
    pixels[i] = out;
  }
}

}  // namespace host
