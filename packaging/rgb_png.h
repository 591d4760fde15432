// RGB pictures read and written with libpng's simplified API, and scaled nearest-neighbour, for
// the tools that make the icons and the pictures from the programs' own PNG frames. No image
// tool is involved, so the same frame always gives the same pixels, and no time stamps or tool
// versions end up in the files.
#pragma once

#include <png.h>

#include <string>
#include <string_view>
#include <vector>

namespace packaging {

struct Image {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgb;  // width x height pixels, row by row, three bytes each
};

struct Area {
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

// A whole decimal number, nothing else.
bool ParseUnsigned(std::string_view text, png_uint_32& value);

// Gives false with the reason in `error`.
bool ReadRgb(const char* path, Image& image, std::string& error);
bool WriteRgb(const char* path, const Image& image, std::string& error);

// `area` of `source` (which it must lie in) at width x height: each pixel takes the source pixel
// under its centre, as a GPU's nearest sampling and the window's scaler do.
Image Scaled(const Image& source, const Area& area, png_uint_32 width, png_uint_32 height);

}  // namespace packaging
