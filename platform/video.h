// The VGA adapter: the 64 KiB memory window at A000h, the video mode and the DAC.
//
// This class holds state only; the Machine charges each access to the clock.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr std::uint32_t kVideoMemorySize = 65'536;
inline constexpr std::uint32_t kScreenWidth = 320;
inline constexpr std::uint32_t kScreenHeight = 200;
inline constexpr std::uint32_t kVisibleBytes = kScreenWidth * kScreenHeight;  // 64,000

enum class VideoMode : std::uint8_t { kText80x25 = 0x03, kGraphics320x200 = 0x13 };

// Six bits per component, 0-63, as the DAC stores them.
struct DacEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const DacEntry&, const DacEntry&) = default;
};

using Palette = std::array<DacEntry, 256>;
using VideoBytes = std::array<std::uint8_t, kVideoMemorySize>;

// The palette the VGA BIOS loads for mode 13h.
const Palette& DefaultPalette256();
// The palette the BIOS loads for the colour text modes: the 64 EGA colours in entries 0-63.
const Palette& DefaultTextPalette();

// Widens a 6-bit DAC component to 8 bits for today's displays. The VGA DAC only has six bits of
// accuracy; replicating the top bits maps 0 to 0 and 63 to 255 exactly.
constexpr std::uint8_t WidenDacComponent(std::uint8_t six_bit) {
  return static_cast<std::uint8_t>((six_bit << 2) | (six_bit >> 4));
}

class VideoAdapter {
 public:
  VideoAdapter();

  // BIOS int 10h function 00h. Mode 13h clears all 65,536 bytes and loads the default 256-colour
  // palette; mode 03h gives a cleared text screen with the default text colours.
  void SetMode(VideoMode mode);
  VideoMode mode() const { return mode_; }

  VideoBytes& memory() { return memory_; }
  const VideoBytes& memory() const { return memory_; }

  // The DAC keeps only the low six bits of each component written.
  void SetDac(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  DacEntry dac(std::uint8_t index) const { return palette_[index]; }
  const Palette& palette() const { return palette_; }
  // Changes whenever an entry changes, so a front-end converts the palette only then.
  std::uint64_t palette_generation() const { return palette_generation_; }

 private:
  VideoBytes memory_{};
  Palette palette_{};
  std::uint64_t palette_generation_ = 0;
  VideoMode mode_ = VideoMode::kText80x25;
};

}  // namespace platform
