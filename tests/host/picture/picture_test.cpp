// The picture in RGB: the DAC's colours, scaling to any size, the CRT look's scanlines and the
// 4:3 fit, as every screen and file output takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/picture/frame_converter.h"
#include "host/picture/picture_geometry.h"
#include "host/picture/scanlines.h"
#include "platform/machine.h"
#include "tests/support/dac_entry_print.h"

namespace host {
namespace {

TEST(FrameConverter, TurnsTheDacIntoColoursOnlyWhenItChanges) {
  platform::Machine machine;
  machine.SetVideoMode(0x13);
  auto& memory = machine.video().memory();
  memory[0] = 1;             // blue (0, 0, 42)
  memory[319] = 15;          // white
  memory[320 * 199] = 0x20;  // (0, 0, 63)
  memory[64'000] = 15;       // beyond the picture: not shown
  // A pitch wider than the picture: the pixels past each row stay untouched.
  constexpr std::size_t kPitch = 328;
  std::vector<std::uint32_t> pixels(kPitch * 200, 0x12345678u);
  FrameConverter converter;
  converter.Convert(machine.CurrentFrame(), pixels.data(), kPitch);
  EXPECT_EQ(pixels[0], 0xFF0000AAu);
  EXPECT_EQ(pixels[319], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[320], 0x12345678u);
  EXPECT_EQ(pixels[kPitch * 199], 0xFF0000FFu);
  EXPECT_EQ(pixels[kPitch * 199 + 1], 0xFF000000u);
  converter.Convert(machine.CurrentFrame(), pixels.data(), kPitch);
  EXPECT_EQ(converter.palette_conversions(), 1u);

  machine.SetDacEntry(1, 63, 32, 1);
  converter.Convert(machine.CurrentFrame(), pixels.data(), kPitch);
  EXPECT_EQ(converter.palette_conversions(), 2u);
  EXPECT_EQ(pixels[0], 0xFFFF8204u);  // 6-bit 32 widens to 130, 1 to 4

  machine.SetVideoMode(0x03);  // a text screen shows black
  converter.Convert(machine.CurrentFrame(), pixels.data(), kPitch);
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[319], 0xFF000000u);
}

// The surface path's scaler against the 320 x 200 conversion: every output pixel shows the
// source pixel under its centre, the rest of the output is black, and nothing past a row's
// width is written. Whole-number and fractional factors, letterboxes and pillarboxes.
TEST(FrameConverter, ScalesIntoAnyOutputByPixelCentres) {
  struct Case {
    int width, height;
    bool aspect, integer;
    PixelOrder order;
  };
  const Case cases[] = {
      {320, 200, false, false, PixelOrder::kArgbWords},  // 1:1
      {640, 480, true, false, PixelOrder::kArgbWords},   // 2 x 2.4
      {1280, 960, true, false, PixelOrder::kArgbWords},  // 4 x 4.8, the default window
      {1280, 960, true, false, PixelOrder::kRgbaBytes},
      {1000, 900, true, false, PixelOrder::kArgbWords},    // letterboxed, 3.125 across
      {1000, 900, true, true, PixelOrder::kArgbWords},     // 3 x 4, letterboxed both ways
      {1920, 1080, true, false, PixelOrder::kArgbWords},   // pillarboxed, 4.5 across
      {1600, 1200, true, true, PixelOrder::kArgbWords},    // 5 x 6
      {1920, 1200, false, true, PixelOrder::kArgbWords},   // 6 x 6
      {2240, 1400, false, false, PixelOrder::kArgbWords},  // 7 x 7: past the whole factors
      {2600, 1625, false, false, PixelOrder::kArgbWords},  // 8.125: past the runs of 8
      {321, 241, true, false, PixelOrder::kArgbWords},     // barely larger than 1:1
      {333, 199, true, false, PixelOrder::kRgbaBytes},     // smaller than the picture
  };
  platform::Machine machine;
  machine.SetVideoMode(0x13);
  auto& memory = machine.video().memory();
  for (std::uint32_t i = 0; i < 64'000; ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<std::uint8_t>(i % 64);
    machine.SetDacEntry(static_cast<std::uint8_t>(i), level, static_cast<std::uint8_t>(63 - level),
                        static_cast<std::uint8_t>(i / 4));
  }
  constexpr std::uint32_t kUntouched = 0x12345678u;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.aspect ? "" : " square")
                                      << (c.integer ? " integer" : "")
                                      << (c.order == PixelOrder::kRgbaBytes ? " rgba" : ""));
    std::vector<std::uint32_t> unscaled(320 * 200);
    FrameConverter reference(c.order);
    reference.Convert(machine.CurrentFrame(), unscaled.data(), 320);
    const PictureRect place = FitPicture(c.width, c.height, c.aspect, c.integer);
    const std::size_t pitch = static_cast<std::size_t>(c.width) + 3;
    std::vector<std::uint32_t> pixels(pitch * static_cast<std::size_t>(c.height), kUntouched);
    FrameConverter converter(c.order);
    // Twice: the second time over the first's pixels, with the column map already made.
    for (int pass = 0; pass < 2; ++pass) {
      converter.ConvertScaled(machine.CurrentFrame(), pixels.data(), pitch, c.width, c.height,
                              {place.x, place.y, place.width, place.height});
    }
    std::uint32_t wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < static_cast<int>(pitch); ++x) {
        std::uint32_t want = 0xFF000000u;
        if (x >= c.width) {
          want = kUntouched;
        } else if (x >= place.x && x < place.x + place.width && y >= place.y &&
                   y < place.y + place.height) {
          const auto sx = static_cast<int>(std::floor((x - place.x + 0.5) * 320.0 / place.width));
          const auto sy = static_cast<int>(std::floor((y - place.y + 0.5) * 200.0 / place.height));
          want = unscaled[static_cast<std::size_t>(sy * 320 + sx)];
        }
        const std::uint32_t got =
            pixels[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)];
        if (got != want && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }

  // A text screen is black in the picture too, with the same letterbox.
  machine.SetVideoMode(0x03);
  std::vector<std::uint32_t> pixels(1000 * 900, kUntouched);
  FrameConverter converter;
  const PictureRect place = FitPicture(1000, 900, true, false);
  converter.ConvertScaled(machine.CurrentFrame(), pixels.data(), 1000, 1000, 900,
                          {place.x, place.y, place.width, place.height});
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), 1000 * 900);
}

// Rows of a picture `height` tall as '0' (line) and '1' (gap).
std::string GapPattern(int height) {
  std::string pattern;
  for (const std::uint8_t gap : ScanlineGapRows(height)) pattern += gap != 0 ? '1' : '0';
  return pattern;
}

TEST(Scanlines, TheGapIsTheLowerThirdOfEachLineFromTwoRowsALineUp) {
  struct Case {
    int height;
    std::size_t gap_rows;
    std::string starts_with;
  };
  const Case cases[] = {
      {0, 0, ""},
      {200, 0, "0000"},  // 1:1: no room for a gap
      {240, 0, "0000"},  // a line of one row and a line of two: still none
      {399, 0, "0000"},
      {400, 200, "010101"},          // two rows a line: the second is the gap
      {480, 200, "01001"},           // 2.4 rows a line: one gap row each
      {600, 200, "001001001"},       // three rows a line
      {960, 360, "00011000110001"},  // 4.8: 160 lines of five rows, 40 of four
      {1200, 400, "000011000011"},
  };
  for (const Case& c : cases) {
    const std::string pattern = GapPattern(c.height);
    EXPECT_EQ(pattern.size(), static_cast<std::size_t>(c.height));
    EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '1'), static_cast<long>(c.gap_rows))
        << c.height;
    EXPECT_EQ(pattern.substr(0, c.starts_with.size()), c.starts_with) << c.height;
  }
}

TEST(Scanlines, GapColoursAreSixtyPercentOfEachComponent) {
  EXPECT_EQ(DarkenForGap(0xFFFF8204u), 0xFF994E02u);  // 153, 78, 2.4
  EXPECT_EQ(DarkenForGap(0xFF0000AAu), 0xFF000066u);  // 170 to 102
  EXPECT_EQ(DarkenForGap(0xFF011001u), 0xFF010A01u);  // 0.6 and 9.6 round up, as a GPU rounds
  EXPECT_EQ(DarkenForGap(0xFF000000u), 0xFF000000u);
  EXPECT_EQ(DarkenForGap(0x12FFFFFFu), 0x12999999u);  // the top byte as it was
}

// The scaler with scanlines against the plain one: every line row the same, every gap row the
// same pixels at the gap's brightness, the letterbox black and nothing past a row written.
TEST(FrameConverter, DarkensTheGapRowsInTheSamePass) {
  struct Case {
    int width, height;
    bool aspect;
    PixelOrder order;
  };
  const Case cases[] = {
      {640, 480, true, PixelOrder::kArgbWords},   // whole factor across, 2.4 down
      {1280, 960, true, PixelOrder::kArgbWords},  // the default window
      {1280, 960, true, PixelOrder::kRgbaBytes},
      {1000, 900, true, PixelOrder::kArgbWords},    // fractional across, letterboxed
      {2600, 1625, false, PixelOrder::kArgbWords},  // past the runs of 8
      {320, 240, true, PixelOrder::kArgbWords},     // too short for gaps: plain
  };
  platform::Machine machine;
  machine.SetVideoMode(0x13);
  auto& memory = machine.video().memory();
  for (std::uint32_t i = 0; i < 64'000; ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (int i = 0; i < 256; ++i) {
    machine.SetDacEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64),
                        static_cast<std::uint8_t>(63 - i % 64), static_cast<std::uint8_t>(i / 4));
  }
  memory[0] = 1;
  machine.SetDacEntry(1, 63, 32, 1);
  constexpr std::uint32_t kUntouched = 0x12345678u;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height
                                      << (c.order == PixelOrder::kRgbaBytes ? " rgba" : ""));
    const PictureRect place = FitPicture(c.width, c.height, c.aspect, false);
    const OutputPlace output{place.x, place.y, place.width, place.height};
    const std::size_t pitch = static_cast<std::size_t>(c.width) + 3;
    const std::size_t size = pitch * static_cast<std::size_t>(c.height);
    std::vector<std::uint32_t> plain(size, kUntouched), crt(size, kUntouched);
    FrameConverter plain_converter(c.order), crt_converter(c.order);
    plain_converter.ConvertScaled(machine.CurrentFrame(), plain.data(), pitch, c.width, c.height,
                                  output);
    // Twice, as a window does: the second time with the tables made.
    for (int pass = 0; pass < 2; ++pass) {
      crt_converter.ConvertScaled(machine.CurrentFrame(), crt.data(), pitch, c.width, c.height,
                                  output, true);
    }
    const std::vector<std::uint8_t> gap = ScanlineGapRows(place.height);
    std::uint32_t wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      const int picture_row = y - place.y;
      const bool in_gap = picture_row >= 0 && picture_row < place.height &&
                          gap[static_cast<std::size_t>(picture_row)] != 0;
      for (std::size_t x = 0; x < pitch; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
        const bool in_picture = in_gap && x >= static_cast<std::size_t>(place.x) &&
                                x < static_cast<std::size_t>(place.x + place.width);
        const std::uint32_t want = in_picture ? DarkenForGap(plain[at]) : plain[at];
        if (crt[at] != want && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << crt[at] << ", want "
                        << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
    if (c.width == 640 && c.order == PixelOrder::kArgbWords) {
      // Source pixel (0, 0), DAC (63, 32, 1), covers rows 0 and 1; row 1 is its gap.
      EXPECT_EQ(crt[0], 0xFFFF8204u);
      EXPECT_EQ(crt[pitch], 0xFF994E02u);
    }
  }
  // A palette changed between frames reaches the gap colours too.
  machine.SetDacEntry(1, 0, 0, 42);
  std::vector<std::uint32_t> pixels(640 * 480);
  FrameConverter converter;
  converter.ConvertScaled(machine.CurrentFrame(), pixels.data(), 640, 640, 480, {0, 0, 640, 480},
                          true);
  machine.SetDacEntry(1, 63, 32, 1);
  converter.ConvertScaled(machine.CurrentFrame(), pixels.data(), 640, 640, 480, {0, 0, 640, 480},
                          true);
  EXPECT_EQ(pixels[640], 0xFF994E02u);
}

struct FitCase {
  int width, height;
  bool aspect, integer;
  PictureRect expected;
};

TEST(PictureGeometry, FitsThePictureLetterboxedAndCentred) {
  const FitCase cases[] = {
      {1280, 960, true, false, {0, 0, 1280, 960}},
      {1280, 1024, true, false, {0, 32, 1280, 960}},    // letterbox
      {1920, 1080, true, false, {240, 0, 1440, 1080}},  // pillarbox
      {1280, 960, false, false, {0, 80, 1280, 800}},    // square pixels
      {641, 481, true, false, {0, 0, 641, 480}},
      // Whole-number factors: n across and round(1.2 n) down with 4:3.
      {1280, 960, true, true, {160, 80, 960, 800}},   // 3 x 4: 4 x 5 would need 1000 rows
      {1600, 1200, true, true, {0, 0, 1600, 1200}},   // 5 x 6, exactly 1.2
      {1300, 1000, true, true, {10, 0, 1280, 1000}},  // 4 x 5
      {1000, 700, false, true, {20, 50, 960, 600}},
      {200, 150, true, true, {0, 0, 200, 150}},  // smaller than 1 x 1: free fit
      {0, 0, true, false, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height, c.aspect, c.integer), c.expected)
        << c.width << "x" << c.height << (c.aspect ? " 4:3" : " square")
        << (c.integer ? " integer" : "");
  }
}

TEST(PictureGeometry, StartsAtTheLargestScaleThatFitsUpToFour) {
  EXPECT_EQ(WindowSizeForScale(4, true), (PictureSize{1280, 960}));
  EXPECT_EQ(WindowSizeForScale(2, false), (PictureSize{640, 400}));
  EXPECT_EQ(DefaultScale(3840, 2160, true), 4);
  EXPECT_EQ(DefaultScale(1280, 1024, true), 4);
  EXPECT_EQ(DefaultScale(1280, 900, true), 3);
  EXPECT_EQ(DefaultScale(1280, 900, false), 4);
  EXPECT_EQ(DefaultScale(800, 600, true), 2);
  EXPECT_EQ(DefaultScale(300, 200, true), 1);
}

}  // namespace
}  // namespace host
