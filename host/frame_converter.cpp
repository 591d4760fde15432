/*
 * Looks up each byte of video memory in a table of finished colours and writes the result to the
 * caller's buffer. The table lives on between calls, so a frame's palette generation has to change
 * whenever its palette does, or old colours are shown.
 */
#include "host/frame_converter.h"

#include <algorithm>
#include <bit>

#include "platform/video.h"

namespace host {

static_assert(std::endian::native == std::endian::little,
              "pixel bytes are laid out for a little-endian host");

void FrameConverter::Convert(const platform::Frame& frame, std::uint32_t* pixels,
                             std::size_t pitch_pixels) {
  constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
  // Returns without touching the table, which can still be used when graphics come back with the
  // same palette.
  if (frame.mode != platform::VideoMode::kGraphics320x200) {
    for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
      std::fill_n(pixels + y * pitch_pixels, platform::kScreenWidth, kOpaqueBlack);
    }
    return;
  }
  // generation_ starts at 0, a number the first frame may carry too, so valid_ forces the first
  // conversion.
  if (!valid_ || frame.palette_generation != generation_) {
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const platform::DacEntry& entry = frame.palette[i];
      // For red FF, green 80 and blue 00 the word is FFFF8000 or FF0080FF; the second lies in
      // memory as FF 80 00 FF.
      const std::uint32_t red = platform::WidenDacComponent(entry.red);
      const std::uint32_t green = platform::WidenDacComponent(entry.green);
      const std::uint32_t blue = platform::WidenDacComponent(entry.blue);
      // Bytes in memory are the low byte first: the hosts we build for are little-endian.
      colours_[i] = order_ == PixelOrder::kArgbWords ? kOpaqueBlack | red << 16 | green << 8 | blue
                                                     : kOpaqueBlack | blue << 16 | green << 8 | red;
    }
    generation_ = frame.palette_generation;
    valid_ = true;
    ++palette_conversions_;
  }
  // The source rows are packed, whatever the pitch of the target.
  const std::uint8_t* source = frame.video_memory.data();
  for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
    std::uint32_t* row = pixels + y * pitch_pixels;
    for (std::uint32_t x = 0; x < platform::kScreenWidth; ++x) row[x] = colours_[source[x]];
    source += platform::kScreenWidth;
  }
}

}  // namespace host
