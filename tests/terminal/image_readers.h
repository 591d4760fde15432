// Readers of what the pixel modes write, for the tests: the kitty graphics commands of one image
// and a sixel string, back into 0xRRGGBB pixels; and the frame dump's pixel that a scaled
// picture's pixel must show.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_test {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;        // 0xBAD0BAD where nothing was painted
  std::map<std::string, std::string> keys;  // kitty: the control keys of the first command
  std::string error;                        // empty when the image was read
};

inline constexpr std::uint32_t kUnpainted = 0xBAD0BAD;

// Commands "ESC _ G keys ; payload ESC \" from the start of `text` to the one with m=0: RGB
// (f=24) compressed with zlib (o=z), as our encoder writes it.
Image ReadKittyImage(std::string_view text);

// One sixel string "ESC P ... q ... ESC \" with raster attributes and RGB colour registers.
Image ReadSixel(std::string_view text);

// The 66,304 bytes of a --dump frame file; empty when it cannot be read.
std::vector<std::uint8_t> ReadDump(const std::string& path);

// The colour of the frame's pixel under the centre of pixel (x, y) of a width x height picture.
std::uint32_t DumpPixelUnder(const std::vector<std::uint8_t>& dump, int x, int y, int width,
                             int height);

}  // namespace terminal_test
