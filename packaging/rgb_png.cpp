/*
 * Pictures travel through here as tightly packed RGB bytes: a PNG file is decoded into an Image,
 * part of it is resampled into a new Image, and that is encoded again. File failures come back as
 * false with libpng's message. Scaling checks nothing, so callers must test the area against the
 * frame first.
 */
#include "rgb_png.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace packaging {

bool ParseUnsigned(std::string_view text, png_uint_32& value) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // "12px" parses as 12 but stops at the p, short of the end, so it fails; value has been
  // overwritten by then.
  return error == std::errc{} && ptr == end && !text.empty();
}

bool ReadRgb(const char* path, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) {
    error = png.message;
    return false;
  }
  // Must be set before the size is computed, since PNG_IMAGE_SIZE depends on it; libpng converts
  // other layouts to it.
  png.format = PNG_FORMAT_RGB;
  image.width = png.width;
  image.height = png.height;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool WriteRgb(const char* path, const Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, path, 0, image.rgb.data(), 0, nullptr) == 0) {
    error = png.message;
    return false;
  }
  return true;
}

Image Scaled(const Image& source, const Area& area, png_uint_32 width, png_uint_32 height) {
  Image scaled{width, height, std::vector<png_byte>(std::size_t{width} * height * 3)};
  for (png_uint_32 y = 0; y < height; ++y) {
    // Centres are compared in doubled units to stay in integers: from 200 rows to 480, row 2 takes
    // 5 * 200 / 960 = 1 and row 479 takes row 199, never past the area.
    const png_uint_32 source_y =
        area.y + static_cast<png_uint_32>((2ULL * y + 1) * area.height / (2ULL * height));
    for (png_uint_32 x = 0; x < width; ++x) {
      const png_uint_32 source_x =
          area.x + static_cast<png_uint_32>((2ULL * x + 1) * area.width / (2ULL * width));
      const std::size_t from = (std::size_t{source_y} * source.width + source_x) * 3;
      const std::size_t to = (std::size_t{y} * width + x) * 3;
      for (std::size_t c = 0; c < 3; ++c) scaled.rgb[to + c] = source.rgb[from + c];
    }
  }
  return scaled;
}

}  // namespace packaging
