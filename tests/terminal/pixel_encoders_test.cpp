#include "host/terminal/pixel_encoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/terminal/image_readers.h"

namespace host {
namespace {

// A frame's picture as the front-end hands it over: 0xAARRGGBB words, here 64 x 48 (8 x 3 cells
// of 8 x 16), in 16 colours of a VGA-like palette, with blocks, stripes and single pixels.
constexpr int kWidth = 64, kHeight = 48, kColumns = 8, kRows = 3;

std::vector<std::uint32_t> Fixture() {
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned index = static_cast<unsigned>((x / 8 + (y / 12) * 8 + (x == y ? 5 : 0)) % 16);
      const std::uint32_t r = (index * 17u) & 0xFF, g = (255u - index * 13u) & 0xFF,
                          b = (index % 3u) * 120u;
      pixels[static_cast<std::size_t>(y * kWidth + x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

TEST(KittyImage, DecodesToTheSamePixelsAsOneReplacedImage) {
  const std::vector<std::uint32_t> pixels = Fixture();
  std::string out;
  EncodeKittyImage(pixels.data(), kWidth, kHeight, kColumns, kRows, 1, out);
  terminal_test::Image image = terminal_test::ReadKittyImage(out);
  ASSERT_EQ(image.error, "");
  EXPECT_EQ(image.keys["a"], "T");
  EXPECT_EQ(image.keys["i"], "1") << "one image, replaced each frame";
  EXPECT_EQ(image.keys["c"], "8");
  EXPECT_EQ(image.keys["r"], "3");
  EXPECT_EQ(image.keys["f"], "24");
  EXPECT_EQ(image.keys["o"], "z");
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_EQ(image.pixels[i], pixels[i] & 0xFFFFFF) << "pixel " << i;
  }
}

int WorstChannel(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (const int shift : {16, 8, 0}) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

// Pictures whose height is a whole number of six-row bands and not, up to 256 colours: every
// pixel painted, in its own colour as near as a register holds it.
TEST(SixelImage, DecodesToThePictureWithinTheRegistersPrecision) {
  std::vector<std::uint32_t> many(37 * 47);
  for (std::size_t i = 0; i < many.size(); ++i) {
    const auto c = static_cast<std::uint32_t>((i * 7) % 256);  // all 256, scattered
    many[i] = c << 16 | (255 - c) << 8 | (c * 3 & 0xFF);
  }
  struct Case {
    const char* what;
    std::vector<std::uint32_t> pixels;
    int width, height;
  };
  const Case cases[] = {{"blocks, stripes and single pixels", Fixture(), kWidth, kHeight},
                        {"256 colours, 47 rows", many, 37, 47}};
  for (const Case& c : cases) {
    std::string out;
    EncodeSixelImage(c.pixels.data(), c.width, c.height, out);
    const terminal_test::Image image = terminal_test::ReadSixel(out);
    ASSERT_EQ(image.error, "") << c.what;
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    int worst = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      ASSERT_NE(image.pixels[i], terminal_test::kUnpainted) << c.what << ": pixel " << i;
      worst = std::max(worst, WorstChannel(image.pixels[i], c.pixels[i]));
    }
    // Registers hold whole per cents: 1.3 steps of 255 either way.
    EXPECT_LE(worst, 1) << c.what;
  }
}

TEST(SixelImage, MoreColoursThanRegistersShareTheNearest) {
  std::vector<std::uint32_t> pixels(300);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint32_t>(i) << 8;  // green 0 to 255, then blue beyond
  }
  std::string out;
  EncodeSixelImage(pixels.data(), 300, 1, out);
  EXPECT_EQ(out.find("#256;"), std::string::npos) << "a register past 255";
  const terminal_test::Image image = terminal_test::ReadSixel(out);
  ASSERT_EQ(image.error, "");
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_LE(WorstChannel(image.pixels[i], pixels[i]), 1) << "pixel " << i;
  }
  for (std::size_t i = 256; i < 300; ++i) {
    EXPECT_NE(image.pixels[i], terminal_test::kUnpainted) << "pixel " << i;
  }
}

}  // namespace
}  // namespace host
