/*
 * Turns a frame of palette indices into opaque 32-bit pixels, one word per screen pixel. The
 * palette is widened into a table that is kept between calls and rebuilt only when the frame's
 * palette generation changes; each pixel is then a single lookup.
 */
#include "host/window/frame_converter.h"

#include <algorithm>

#include "platform/video.h"

namespace host {

void FrameConverter::Convert(const platform::Frame& frame, std::uint32_t* pixels,
                             std::size_t pitch_pixels) {
  constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
  if (frame.mode != platform::VideoMode::kGraphics320x200) {
    for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
      std::fill_n(pixels + y * pitch_pixels, platform::kScreenWidth, kOpaqueBlack);
    }
    return;
  }
  // valid_ forces the first build, when generation_ cannot yet be relied on to differ.
  if (!valid_ || frame.palette_generation != generation_) {
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const platform::DacEntry& entry = frame.palette[i];
      // Widened red 0xFF, green 0x80 and blue 0 give 0xFFFF8000.
      colours_[i] = kOpaqueBlack | std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
                    std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
                    std::uint32_t{platform::WidenDacComponent(entry.blue)};
    }
    generation_ = frame.palette_generation;
    valid_ = true;
    ++palette_conversions_;
  }
  const std::uint8_t* source = frame.video_memory.data();
  for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
    std::uint32_t* row = pixels + y * pitch_pixels;
    for (std::uint32_t x = 0; x < platform::kScreenWidth; ++x) row[x] = colours_[source[x]];
    source += platform::kScreenWidth;
  }
}

}  // namespace host
