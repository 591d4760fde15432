// The state line's band: the ROM font's glyphs at the picture's scale, characters it has no
// glyph for, text cut where the band ends, and the band laid over the picture.
#include "host/window/state_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

// Rows of the ROM font (platform/rom_font_table.inc), bit 7 leftmost.
constexpr std::uint8_t kGlyphA[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
constexpr std::uint8_t kGlyphQuestion[8] = {0x78, 0xCC, 0x0C, 0x18, 0x30, 0x00, 0x30, 0x00};
constexpr std::uint8_t kGlyphLowerG[8] = {0x00, 0x00, 0x76, 0xCC, 0xCC, 0x7C, 0x0C, 0xF8};
constexpr std::uint8_t kBlank[8] = {};

struct Band {
  int scale, width;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

Band Render(const std::string& text, int scale, int width) {
  Band band{scale, width, {}};
  band.pixels.assign(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(StateLineHeight(scale)), 0u);
  RenderStateLine(text, scale, width, band.pixels.data(), static_cast<std::size_t>(width));
  return band;
}

// The band must hold these glyphs one after the other from half a cell in, each font pixel
// scale x scale, and the background everywhere else.
void ExpectGlyphs(const Band& band, const std::vector<const std::uint8_t*>& glyphs) {
  const int s = band.scale;
  int wrong = 0;
  for (int y = 0; y < StateLineHeight(s); ++y) {
    for (int x = 0; x < band.width; ++x) {
      bool ink = false;
      const int cell_x = x - 4 * s;
      const int row = y / s - 1;
      const auto cell = static_cast<std::size_t>(cell_x >= 0 ? cell_x / (8 * s) : -1);
      if (cell_x >= 0 && cell < glyphs.size() && row >= 0 && row < 8) {
        const int column = cell_x % (8 * s) / s;
        ink = (glyphs[cell][row] & (0x80 >> column)) != 0;
      }
      const std::uint32_t want = ink ? kStateLineInk : kStateLineBackground;
      if (band.at(x, y) != want && ++wrong <= 3) {
        ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << band.at(x, y) << ", want "
                      << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(WindowStateLine, DrawsTheRomGlyphsAtTheScale) {
  struct Case {
    std::string text;
    int scale, width;
    std::vector<const std::uint8_t*> glyphs;
  };
  const Case cases[] = {
      {"A", 1, 40, {kGlyphA}},
      {"Ag", 3, 70, {kGlyphA, kGlyphLowerG}},
      {"A g", 2, 60, {kGlyphA, kBlank, kGlyphLowerG}},
      // No glyph, one '?' each: a Latin-1 byte (E9), a two-byte UTF-8 character (C3 A9) and a
      // three-byte one (E2 82 AC), in octal so that the letters after them stay letters.
      {"\351A", 1, 30, {kGlyphQuestion, kGlyphA}},
      {"\303\251A", 2, 60, {kGlyphQuestion, kGlyphA}},
      {"A\342\202\254g", 1, 40, {kGlyphA, kGlyphQuestion, kGlyphLowerG}},
      // Cut: half a cell of margin and two whole cells fit, the third would need one more pixel.
      {"AgA", 2, 8 + 2 * 16 + 15, {kGlyphA, kGlyphLowerG}},
      {"AgA", 2, 8 + 3 * 16, {kGlyphA, kGlyphLowerG, kGlyphA}},
      {"A", 4, 40, {}},  // not even one character fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << '"' << c.text << "\" scale " << c.scale << " width " << c.width);
    ExpectGlyphs(Render(c.text, c.scale, c.width), c.glyphs);
  }
}

TEST(WindowStateLine, DrawsEachLineOfTheKeysHelpInABandOfItsOwn) {
  const int scale = 2;
  const int width = 60;
  const std::string text = "A\ngA\n";  // three lines, the last one empty
  ASSERT_EQ(StateLinesHeight(text, scale), 3 * StateLineHeight(scale));
  Band whole{scale, width, {}};
  whole.pixels.assign(static_cast<std::size_t>(width * StateLinesHeight(text, scale)), 0u);
  RenderStateLine(text, scale, width, whole.pixels.data(), static_cast<std::size_t>(width));
  // Each line's band as a one-line band of that line would be.
  const std::vector<std::vector<const std::uint8_t*>> lines = {
      {kGlyphA}, {kGlyphLowerG, kGlyphA}, {}};
  const auto line_pixels = static_cast<std::size_t>(width * StateLineHeight(scale));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    SCOPED_TRACE(::testing::Message() << "line " << line);
    Band band{scale, width, {}};
    band.pixels.assign(whole.pixels.begin() + static_cast<std::ptrdiff_t>(line * line_pixels),
                       whole.pixels.begin() + static_cast<std::ptrdiff_t>((line + 1) * line_pixels));
    ExpectGlyphs(band, lines[line]);
  }
}

TEST(WindowStateLine, TakesTheScaleOfThePictureWith48ColumnsAndAtLeastOne) {
  EXPECT_EQ(StateLineScale(1280, 960), 3);
  EXPECT_EQ(StateLineScale(1600, 1200), 4);
  EXPECT_EQ(StateLineScale(1536, 800), 4);  // 48 columns at 4 x 8 pixels
  EXPECT_EQ(StateLineScale(960, 800), 2);
  EXPECT_EQ(StateLineScale(1440, 1080), 3);  // 4.5 across, 5.4 down, 3.75 by the columns
  EXPECT_EQ(StateLineScale(640, 300), 1);
  EXPECT_EQ(StateLineScale(200, 150), 1);
  EXPECT_EQ(StateLineHeight(1), 10);
  EXPECT_EQ(StateLineHeight(4), 40);
}

TEST(WindowStateLine, BlendsOverThePictureAsItsAlphaSays) {
  struct Case {
    std::uint32_t band, under, want;
  };
  const Case cases[] = {
      {kStateLineBackground, 0xFFFFFFFFu, 0xFF3F3F3Fu},  // 255 * 63 / 255
      {kStateLineBackground, 0xFF804020u, 0xFF201008u},  // 128 * 63 / 255 = 31.6
      {kStateLineBackground, 0xFF000000u, 0xFF000000u}, {kStateLineInk, 0xFF123456u, kStateLineInk},
      {0x80FFFFFFu, 0xFF000000u, 0xFF808080u},  // white at 128 / 255 over black
      {0x00FFFFFFu, 0xFF123456u, 0xFF123456u},
  };
  for (const Case& c : cases) {
    std::uint32_t pixel = c.under;
    BlendOver(&c.band, &pixel, 1);
    EXPECT_EQ(pixel, c.want) << std::hex << c.band << " over " << c.under;
  }
}

}  // namespace
}  // namespace host
