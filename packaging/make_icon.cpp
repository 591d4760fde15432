// make_icon: cuts a square out of one of a program's own PNG frames and writes it at each icon
// size, nearest-neighbour, so the icons keep the hard pixels of mode 13h.
//
//   make_icon FRAME.png X Y SIDE SIZE OUT.png [SIZE OUT.png]...
//
// Written with libpng's simplified API rather than an image tool so that the same frame always
// gives the same bytes: no time stamps or tool versions end up in the package.
#include <png.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

bool ParseUnsigned(std::string_view text, png_uint_32& value) {
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && ptr == end && !text.empty();
}

struct Image {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgb;
};

bool ReadRgb(const char* path, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) {
    error = png.message;
    return false;
  }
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

// Each output pixel takes the source pixel under its centre, so a 128-pixel square gives exact
// doubles at 256 and every second or fourth pixel at 64 and 32.
Image CropScaled(const Image& frame, png_uint_32 x0, png_uint_32 y0, png_uint_32 side,
                 png_uint_32 size) {
  Image icon{size, size, std::vector<png_byte>(std::size_t{size} * size * 3)};
  for (png_uint_32 y = 0; y < size; ++y) {
    const png_uint_32 source_y = y0 + static_cast<png_uint_32>((2ULL * y + 1) * side / (2ULL * size));
    for (png_uint_32 x = 0; x < size; ++x) {
      const png_uint_32 source_x =
          x0 + static_cast<png_uint_32>((2ULL * x + 1) * side / (2ULL * size));
      const std::size_t from = (std::size_t{source_y} * frame.width + source_x) * 3;
      const std::size_t to = (std::size_t{y} * size + x) * 3;
      for (std::size_t c = 0; c < 3; ++c) icon.rgb[to + c] = frame.rgb[from + c];
    }
  }
  return icon;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 5) % 2 != 0) {
    std::fprintf(stderr, "usage: make_icon FRAME.png X Y SIDE SIZE OUT.png [SIZE OUT.png]...\n");
    return 2;
  }
  png_uint_32 x0 = 0, y0 = 0, side = 0;
  if (!ParseUnsigned(argv[2], x0) || !ParseUnsigned(argv[3], y0) ||
      !ParseUnsigned(argv[4], side) || side == 0) {
    std::fprintf(stderr, "make_icon: X, Y and SIDE must be whole numbers, SIDE above 0\n");
    return 2;
  }
  Image frame;
  std::string error;
  if (!ReadRgb(argv[1], frame, error)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (x0 + side > frame.width || y0 + side > frame.height) {
    std::fprintf(stderr, "make_icon: the square %u,%u+%u lies outside the %u x %u frame\n", x0, y0,
                 side, frame.width, frame.height);
    return 2;
  }
  for (int i = 5; i < argc; i += 2) {
    png_uint_32 size = 0;
    if (!ParseUnsigned(argv[i], size) || size == 0) {
      std::fprintf(stderr, "make_icon: bad size '%s'\n", argv[i]);
      return 2;
    }
    if (!WriteRgb(argv[i + 1], CropScaled(frame, x0, y0, side, size), error)) {
      std::fprintf(stderr, "make_icon: %s: %s\n", argv[i + 1], error.c_str());
      return 1;
    }
  }
  return 0;
}
