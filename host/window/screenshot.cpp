/*
 * Converts a frame to RGB once and writes it as two PNG files, first as it is and then enlarged by
 * whole-number pixel repetition, stopping at the first write that fails.
 */
#include "host/window/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "host/outputs/png_writer.h"

namespace host {

// `rgb` must hold width * height * 3 bytes, and `y_factor` must be at least 1, as the first copy
// of each row is written regardless.
std::vector<std::uint8_t> EnlargeRgb(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t x_factor,
                                     std::uint32_t y_factor) {
  const std::size_t out_width = std::size_t{width} * x_factor;
  std::vector<std::uint8_t> out(out_width * height * y_factor * 3);
  std::size_t at = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::size_t row_start = at;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* pixel = rgb.data() + (std::size_t{y} * width + x) * 3;
      for (std::uint32_t i = 0; i < x_factor; ++i) {
        out[at++] = pixel[0];
        out[at++] = pixel[1];
        out[at++] = pixel[2];
      }
    }
    // Counts from 1 because the loop above already wrote the first copy; with a factor of 6, five
    // more follow.
    for (std::uint32_t i = 1; i < y_factor; ++i) {
      std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(row_start), out_width * 3,
                  out.begin() + static_cast<std::ptrdiff_t>(at));
      at += out_width * 3;
    }
  }
  return out;
}

ScreenshotResult SaveScreenshots(const std::filesystem::path& dir, const std::string& program,
                                 const platform::Frame& frame) {
  ScreenshotResult result;
  char number[32];
  // Frame 42 gives "000042"; a number over six digits is written in full, and the buffer holds the
  // longest 64-bit value.
  std::snprintf(number, sizeof number, "%06llu", static_cast<unsigned long long>(frame.number));
  const std::string stem = program + "-" + number;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto rgb = FrameToRgb(frame);
  const std::filesystem::path raw = dir / (stem + ".png");
  if (result.error = WritePng(raw, rgb, 320, 200); !result.error.empty()) return result;
  result.written.push_back(raw);
  const auto enlarged = EnlargeRgb(rgb, 320, 200, kAspectShotWidthFactor, kAspectShotHeightFactor);
  const std::filesystem::path aspect = dir / (stem + "-4x3.png");
  // A failure here leaves the raw picture's path in `written` beside the error, so a caller must
  // check `error` before taking both files as saved.
  if (result.error =
          WritePng(aspect, enlarged, 320 * kAspectShotWidthFactor, 200 * kAspectShotHeightFactor);
      !result.error.empty()) {
    return result;
  }
  result.written.push_back(aspect);
  return result;
}

}  // namespace host
