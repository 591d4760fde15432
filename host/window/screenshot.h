// The viewer's screenshots: the frame on screen as PNG files, once as the raw 320 x 200 picture
// and once at 4:3 with every pixel 5 wide and 6 tall (1600 x 1200), the one whole-number size
// at which each pixel is exactly 1.2 times as tall as wide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace host {

inline constexpr std::uint32_t kAspectShotWidthFactor = 5;
inline constexpr std::uint32_t kAspectShotHeightFactor = 6;

// Each pixel of an RGB picture repeated `x_factor` times across and `y_factor` times down.
std::vector<std::uint8_t> EnlargeRgb(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t x_factor,
                                     std::uint32_t y_factor);

struct ScreenshotResult {
  std::vector<std::filesystem::path> written;
  std::string error;  // empty on success
};

// Writes DIR/<program>-<frame>.png and DIR/<program>-<frame>-4x3.png (frame as 6 digits).
ScreenshotResult SaveScreenshots(const std::filesystem::path& dir, const std::string& program,
                                 const platform::Frame& frame);

}  // namespace host
