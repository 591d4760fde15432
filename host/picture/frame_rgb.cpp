/*
 * Widens the frame's 256 palette entries to 8-bit components once, then looks up each visible byte
 * of video memory in that table.
 */
#include "host/picture/frame_rgb.h"

namespace host {

std::array<std::uint8_t, 320 * 200 * 3> FrameToRgb(const platform::Frame& frame) {
  std::array<std::uint8_t, 320 * 200 * 3> rgb{};
  // The array starts zeroed, which is already black, so other modes need no further work.
  if (frame.mode != platform::VideoMode::kGraphics320x200) return rgb;
  std::array<std::array<std::uint8_t, 3>, 256> colours{};
  for (std::size_t i = 0; i < 256; ++i) {
    const platform::DacEntry& e = frame.palette[i];
    colours[i] = {platform::WidenDacComponent(e.red), platform::WidenDacComponent(e.green),
                  platform::WidenDacComponent(e.blue)};
  }
  for (std::size_t i = 0; i < platform::kVisibleBytes; ++i) {
    const auto& c = colours[frame.video_memory[i]];
    rgb[3 * i] = c[0];
    rgb[3 * i + 1] = c[1];
    rgb[3 * i + 2] = c[2];
  }
  return rgb;
}

}  // namespace host
