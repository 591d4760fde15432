#include "platform/video.h"

namespace platform {

namespace {

Palette BuildDefaultPalette256() {
  Palette p{};
  // 0-15: the EGA colours from the levels 0, 21, 42, 63; brown has its green halved.
  for (std::uint8_t i = 0; i < 16; ++i) {
    const std::uint8_t bright = (i & 8) ? 21 : 0;
    auto level = [&](int bit) { return static_cast<std::uint8_t>(bright + ((i & bit) ? 42 : 0)); };
    p[i] = DacEntry{level(4), level(2), level(1)};
  }
  p[6] = DacEntry{42, 21, 0};
  // 16-31: the grey ramp, as the BIOS has it (not linear).
  constexpr std::array<std::uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                   28, 32, 36, 40, 45, 50, 56, 63};
  for (std::size_t i = 0; i < 16; ++i) p[16 + i] = DacEntry{kGreys[i], kGreys[i], kGreys[i]};
  // 32-247: nine blocks of 24 hues, each walking the colour wheel with five levels.
  constexpr std::array<std::array<std::uint8_t, 5>, 9> kLevels = {{
      {0, 16, 31, 47, 63},
      {31, 39, 47, 55, 63},
      {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},
      {14, 17, 21, 24, 28},
      {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},
      {8, 10, 12, 14, 16},
      {11, 12, 13, 15, 16},
  }};
  // Level numbers (0-4) of red, green and blue for each of the 24 hues.
  constexpr std::array<std::array<std::uint8_t, 3>, 24> kWheel = {{
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  }};
  std::size_t index = 32;
  for (const auto& levels : kLevels) {
    for (const auto& hue : kWheel) {
      p[index++] = DacEntry{levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    }
  }
  // 248-255 stay black.
  return p;
}

Palette BuildDefaultTextPalette() {
  Palette p{};
  // Entry i is the EGA colour with bits rgbRGB: primary bits weigh 42, secondary bits 21.
  for (std::uint8_t i = 0; i < 64; ++i) {
    auto level = [&](int primary, int secondary) {
      return static_cast<std::uint8_t>(((i & primary) ? 42 : 0) + ((i & secondary) ? 21 : 0));
    };
    p[i] = DacEntry{level(4, 32), level(2, 16), level(1, 8)};
  }
  return p;
}

}  // namespace

const Palette& DefaultPalette256() {
  static const Palette palette = BuildDefaultPalette256();
  return palette;
}

const Palette& DefaultTextPalette() {
  static const Palette palette = BuildDefaultTextPalette();
  return palette;
}

VideoAdapter::VideoAdapter() {
  SetMode(VideoMode::kText80x25);
}

void VideoAdapter::SetMode(VideoMode mode) {
  mode_ = mode;
  memory_.fill(0);
  palette_ = mode == VideoMode::kGraphics320x200 ? DefaultPalette256() : DefaultTextPalette();
  ++palette_generation_;
}

void VideoAdapter::SetDac(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue) {
  const DacEntry entry{static_cast<std::uint8_t>(red & 0x3F),
                       static_cast<std::uint8_t>(green & 0x3F),
                       static_cast<std::uint8_t>(blue & 0x3F)};
  if (palette_[index] == entry) return;
  palette_[index] = entry;
  ++palette_generation_;
}

}  // namespace platform
