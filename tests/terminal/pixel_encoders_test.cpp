#include "host/terminal/pixel_encoders.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

std::string Base64Decode(const std::string& text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// Reads the kitty graphics commands back: the keys of the first, and the payload of all.
TEST(KittyImage, DecodesToTheSamePixelsAsOneReplacedImage) {
  const std::vector<std::uint32_t> pixels = Fixture();
  std::string out;
  EncodeKittyImage(pixels.data(), kWidth, kHeight, kColumns, kRows, out);
  std::map<std::string, std::string> keys;
  std::string payload;
  std::size_t at = 0, commands = 0;
  while (at < out.size()) {
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "at byte " << at;
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string command = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = command.find(';');
    const std::string control = command.substr(0, semicolon);
    ASSERT_LE(command.size() - semicolon - 1, 4096u) << "a chunk over 4096 bytes";
    payload += command.substr(semicolon + 1);
    for (std::size_t k = 0; k < control.size();) {
      const std::size_t comma = std::min(control.find(',', k), control.size());
      const std::string pair = control.substr(k, comma - k);
      if (commands == 0) keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      if (pair.starts_with("q=")) {
        EXPECT_EQ(pair, "q=2") << "every chunk keeps the answers away";
      }
      k = comma + 1;
    }
    at = end + 2;
    ++commands;
  }
  EXPECT_GT(commands, 0u);
  EXPECT_EQ(keys["a"], "T");
  EXPECT_EQ(keys["i"], "1") << "one image, replaced each frame";
  EXPECT_EQ(keys["s"], "64");
  EXPECT_EQ(keys["v"], "48");
  EXPECT_EQ(keys["c"], "8");
  EXPECT_EQ(keys["r"], "3");
  EXPECT_EQ(keys["f"], "24");
  EXPECT_EQ(keys["o"], "z");
  const std::string packed = Base64Decode(payload);
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  uLongf length = static_cast<uLongf>(rgb.size());
  ASSERT_EQ(uncompress(rgb.data(), &length, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  ASSERT_EQ(length, rgb.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t got =
        std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    ASSERT_EQ(got, pixels[i] & 0xFFFFFF) << "pixel " << i;
  }
}

// A small sixel reader: colour registers (in per cent), colour choice, sixel bytes, repeats,
// carriage returns and new bands; every pixel painted once, in 0xRRGGBB.
std::vector<std::uint32_t> DecodeSixel(const std::string& text, int& width, int& height) {
  std::vector<std::uint32_t> pixels;
  std::map<int, std::uint32_t> registers;
  std::size_t at = text.find('q');
  EXPECT_EQ(text.compare(0, 2, "\x1bP"), 0);
  if (at == std::string::npos) return pixels;
  ++at;
  auto number = [&]() {
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    return value;
  };
  int x = 0, band = 0, colour = 0;
  width = height = 0;
  while (at < text.size() && text[at] != '\x1b') {
    const char c = text[at];
    if (c == '"') {
      ++at;
      number();
      ++at;
      number();
      ++at;
      width = number();
      ++at;
      height = number();
      pixels.assign(static_cast<std::size_t>(width * height), 0xBAD0BAD);
    } else if (c == '#') {
      ++at;
      colour = number();
      if (at < text.size() && text[at] == ';') {
        ++at;
        const int space = number();
        ++at;
        const int r = number();
        ++at;
        const int g = number();
        ++at;
        const int b = number();
        EXPECT_EQ(space, 2) << "RGB colour registers";
        auto widen = [](int percent) {
          return static_cast<std::uint32_t>((percent * 255 + 50) / 100);
        };
        registers[colour] = widen(r) << 16 | widen(g) << 8 | widen(b);
      }
    } else if (c == '$') {
      x = 0;
      ++at;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++at;
    } else {
      int repeat = 1;
      if (c == '!') {
        ++at;
        repeat = number();
      }
      const int bits = text[at++] - '?';
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          const int y = band * 6 + bit;
          if ((bits >> bit & 1) != 0 && x < width && y < height) {
            pixels[static_cast<std::size_t>(y * width + x)] = registers[colour];
          }
        }
      }
    }
  }
  return pixels;
}

TEST(SixelImage, DecodesToThePictureWithinTheRegistersPrecision) {
  const std::vector<std::uint32_t> pixels = Fixture();
  ChafaEncoder encoder(ChafaEncoder::Kind::kSixel);
  TerminalPlace place;
  place.columns = kColumns;
  place.rows = kRows;
  for (int round = 0; round < 2; ++round) {  // the second draws on the same canvas again
    std::string out;
    encoder.Encode(pixels.data(), kWidth, kHeight, place, 8, 16, out);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> got = DecodeSixel(out, width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_NE(got[i], 0xBAD0BADu) << "pixel " << i << " never painted";
      for (const int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got[i] >> shift) & 0xFF);
        const int b = static_cast<int>((pixels[i] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
    }
    // Registers hold whole per cents: 1.3 steps of 255 either way, and no other colour.
    EXPECT_LE(worst, 2) << "sixel colours off by up to " << worst;
  }
}

}  // namespace
}  // namespace host
