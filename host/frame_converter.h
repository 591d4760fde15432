// Turns a frame into 32-bit pixels: the window's texture (0xAARRGGBB words) or a browser
// canvas's image data (red, green, blue, alpha bytes in memory). The 256 DAC
// entries become colours only when the palette has changed since the last frame; the pixels
// then cost one table look-up each. Mode 03h is shown as a black screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/frame.h"

namespace host {

enum class PixelOrder {
  kArgbWords,  // 0xAARRGGBB in each 32-bit word (SDL's ARGB8888)
  kRgbaBytes,  // R, G, B, A bytes in memory, as a canvas's ImageData holds them
};

class FrameConverter {
 public:
  explicit FrameConverter(PixelOrder order = PixelOrder::kArgbWords) : order_(order) {}

  // Writes 200 rows of 320 pixels; row y starts at pixels + y * pitch_pixels.
  void Convert(const platform::Frame& frame, std::uint32_t* pixels, std::size_t pitch_pixels);

  std::uint64_t palette_conversions() const { return palette_conversions_; }

 private:
  PixelOrder order_;
  std::array<std::uint32_t, 256> colours_{};
  std::uint64_t generation_ = 0;
  bool valid_ = false;
  std::uint64_t palette_conversions_ = 0;
};

}  // namespace host
