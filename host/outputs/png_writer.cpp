/*
 * Encodes packed RGB pixels as a PNG. WritePng builds a table of row pointers into the caller's
 * pixels, without copying them, and EncodePng hands it to libpng from inside WriteFileWhole, where
 * false means failure.
 */
#include "host/outputs/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/outputs/whole_file.h"

namespace host {

namespace {

// libpng reports errors by longjmp, so this frame holds nothing with a destructor.
bool EncodePng(std::FILE* file, png_bytep* rows, std::uint32_t width, std::uint32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first called; a later libpng error jumps back here with another value, and
  // both structures are freed.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePng(const std::filesystem::path& path, std::span<const std::uint8_t> rgb,
                     std::uint32_t width, std::uint32_t height) {
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows lie three bytes per pixel without padding: at width 320, row 2 starts at byte 1920. The
    // cast is there because libpng takes non-const rows.
    rows[y] = const_cast<png_bytep>(rgb.data() + std::size_t{y} * width * 3);
  }
  return WriteFileWhole(
      path, [&](std::FILE* file) { return EncodePng(file, rows.data(), width, height); });
}

}  // namespace host
