/*
 * Scales by picking whole source pixels: a column table is worked out once, then each output row
 * is either built from its source row or copied from the row above. The source must not view the
 * output vector, which is resized before the source is read.
 */
#include "host/picture/nearest_scale.h"

#include <algorithm>

namespace host {

void ScaleNearest(std::span<const std::uint8_t> source, std::size_t bytes_per_pixel, int width,
                  int height, std::vector<std::uint8_t>& scaled) {
  constexpr std::size_t kSourceWidth = 320, kSourceHeight = 200;
  const auto columns = static_cast<std::size_t>(width);
  const auto rows = static_cast<std::size_t>(height);
  const std::size_t row_bytes = columns * bytes_per_pixel;
  scaled.resize(row_bytes * rows);
  std::vector<std::size_t> source_column(columns);
  for (std::size_t x = 0; x < columns; ++x) source_column[x] = x * kSourceWidth / columns;
  // 200 is no source row, so output row 0 is built and never copied from before the buffer.
  std::size_t previous_source_row = kSourceHeight;
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* out = scaled.data() + y * row_bytes;
    // At height 240, rows 0 and 1 both give source row 0, and row 2 gives 1.
    const std::size_t source_row = y * kSourceHeight / rows;
    if (source_row == previous_source_row) {
      // Taller than the source: the same row again.
      std::copy_n(out - row_bytes, row_bytes, out);
      continue;
    }
    previous_source_row = source_row;
    const std::uint8_t* in = source.data() + source_row * kSourceWidth * bytes_per_pixel;
    for (std::size_t x = 0; x < columns; ++x) {
      std::copy_n(in + source_column[x] * bytes_per_pixel, bytes_per_pixel,
                  out + x * bytes_per_pixel);
    }
  }
}

}  // namespace host
