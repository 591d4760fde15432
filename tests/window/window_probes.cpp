/*
 * Runs two loops against the machine, one paced by the retrace and one by keystrokes, each left on
 * Esc's scan code. Both enter mode 13h first and go back to mode 03h before exiting. The picture
 * loop keeps its own copy of the pixels, from which it restores the column the bar leaves.
 */
#include "window_probes.h"

#include <cstdio>
#include <vector>

namespace window_probes {

namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 200;
constexpr std::uint8_t kBarIndex = 255;

// Every entry distinct: red and blue from the low six bits, green from the top two.
platform::DacEntry ProbeColour(std::uint8_t index) {
  // Components stay within 0 to 63: index 130 gives red 2, green 42, blue 61.
  return {static_cast<std::uint8_t>(index & 63), static_cast<std::uint8_t>((index >> 6) * 21),
          static_cast<std::uint8_t>(63 - (index & 63))};
}

std::uint8_t BaseIndex(std::uint32_t x, std::uint32_t y) {
  // Steps of 7 across and 13 down never land on the bar's entry next to each other.
  return static_cast<std::uint8_t>((x * 7 + y * 13) % 255);
}

}  // namespace

void PictureProbe(platform::Machine& machine) {
  machine.SetVideoMode(0x13);
  std::vector<std::uint8_t> picture(kWidth * kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) picture[y * kWidth + x] = BaseIndex(x, y);
  }
  machine.MoveBytes(picture, 0);
  std::uint8_t turn = 0;
  std::uint32_t bar = 0;
  for (;;) {
    machine.WaitRetraceStart();
    if (machine.ReadScanCode() == 0x01) break;
    // Restore the old column before bar moves on; in the first frame this rewrites column 0
    // unchanged.
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      const auto at = static_cast<std::uint16_t>(y * kWidth + bar);
      machine.WriteVideoMemory(at, picture[at]);
    }
    bar = (bar + 1) % kWidth;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      machine.WriteVideoMemory(static_cast<std::uint16_t>(y * kWidth + bar), kBarIndex);
    }
    ++turn;
    // Stops at 254 so the bar's entry stays white; the sum wraps at 256, as 254 + 2 gives colour
    // 0.
    for (std::uint32_t i = 0; i < 255; ++i) {
      const platform::DacEntry c = ProbeColour(static_cast<std::uint8_t>(i + turn));
      machine.SetDacEntry(static_cast<std::uint8_t>(i), c.red, c.green, c.blue);
    }
    machine.SetDacEntry(kBarIndex, 63, 63, 63);
  }
  machine.SetVideoMode(0x03);
  machine.ExitProgram(0);
}

void KeyProbe(platform::Machine& machine) {
  machine.SetVideoMode(0x13);
  for (;;) {
    const platform::Keystroke key = machine.WaitForKey();
    char line[16];
    std::snprintf(line, sizeof line, "key %04X", static_cast<unsigned>(key));
    machine.WriteErrorLine(line);
    // Tested after the write, so Esc gets its line too.
    if ((key >> 8) == 0x01) break;
  }
  machine.SetVideoMode(0x03);
  machine.ExitProgram(0);
}

}  // namespace window_probes
