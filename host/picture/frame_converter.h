// Turns a frame into 32-bit pixels: the window's texture (0xAARRGGBB words) or a browser
// canvas's image data (red, green, blue, alpha bytes in memory), at 320 x 200 or scaled
// nearest-neighbour into an output of any size. The 256 DAC entries become colours only when
// the palette has changed since the last frame; the pixels then cost one table look-up each.
// Mode 03h is shown as a black screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame.h"

namespace host {

enum class PixelOrder {
  kArgbWords,  // 0xAARRGGBB in each 32-bit word (SDL's ARGB8888)
  kRgbaBytes,  // R, G, B, A bytes in memory, as a canvas's ImageData holds them
};

// Where the picture lies in a scaled output, in output pixels.
struct OutputPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class FrameConverter {
 public:
  explicit FrameConverter(PixelOrder order = PixelOrder::kArgbWords) : order_(order) {}

  // Writes 200 rows of 320 pixels; row y starts at pixels + y * pitch_pixels.
  void Convert(const platform::Frame& frame, std::uint32_t* pixels, std::size_t pitch_pixels);

  // Fills an output_width x output_height output (row y at pixels + y * pitch_pixels): the
  // frame scaled nearest-neighbour into `place`, which must lie inside the output, and opaque
  // black around it. Each output pixel shows the source pixel under its centre, as a GPU's
  // nearest sampling does. Each source pixel is looked up once; a row is built once and copied
  // for the lines that repeat it. This is what a window presents 1:1 when its OpenGL draws on
  // the CPU, where a scaled quad costs the driver's threads far more than a copy.
  // With `scanlines`, the rows in a scanline gap (host/picture/scanlines.h) are built from a second,
  // darkened colour table in the same pass: one more row built per source line.
  void ConvertScaled(const platform::Frame& frame, std::uint32_t* pixels, std::size_t pitch_pixels,
                     int output_width, int output_height, const OutputPlace& place,
                     bool scanlines = false);

  std::uint64_t palette_conversions() const { return palette_conversions_; }

 private:
  void UpdateColours(const platform::Frame& frame, bool with_gap_colours);
  void MapColumns(int width);
  // The gap rows of a picture `height` rows tall; null when it has none.
  const std::uint8_t* MapGapRows(int height);

  PixelOrder order_;
  std::array<std::uint32_t, 256> colours_{};
  std::uint64_t generation_ = 0;
  bool valid_ = false;
  std::uint64_t palette_conversions_ = 0;
  // colours_ at the scanline gap's brightness, made when a picture with gaps first needs them.
  std::array<std::uint32_t, 256> gap_colours_{};
  bool gap_colours_valid_ = false;
  std::vector<std::uint8_t> gap_rows_;
  int gap_height_ = -1;
  bool has_gap_ = false;
  // The source column of each output column of a scaled picture `mapped_width_` wide.
  std::vector<std::uint16_t> source_column_;
  int mapped_width_ = -1;
  // How many output columns each source column covers, at most kMaxRun on the fast path.
  static constexpr std::size_t kMaxRun = 8;
  std::array<std::uint8_t, 320> column_runs_{};
  std::vector<std::uint32_t> wide_row_;
  std::array<std::uint32_t, 320> line_{};
};

}  // namespace host
