// What the front-ends' picture checks read: a screenshot as RGB and a raw frame dump.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

namespace testing_support {

// A screenshot, 8-bit RGB, rows from the top.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  // The pixel at (x, y) as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p =
        rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                         3;
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

inline bool ReadPng(const char* path, Shot& shot) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  shot.width = static_cast<int>(image.width);
  shot.height = static_cast<int>(image.height);
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// A raw dump of --dump: video memory, then the DAC as red, green, blue per entry.
inline bool ReadFrameDump(const char* path, std::vector<char>& dump) {
  dump.assign(65'536 + 768, 0);
  std::ifstream file(path, std::ios::binary);
  return static_cast<bool>(file.read(dump.data(), static_cast<std::streamsize>(dump.size())));
}

}  // namespace testing_support
