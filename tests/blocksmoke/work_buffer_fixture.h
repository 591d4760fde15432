// A fresh machine and program state with a real 64 KiB WorkBuffer from DOS, for routine tests
// and the benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "blocksmoke/block_smoke.h"
#include "platform/machine.h"

namespace blocksmoke_testing {

class WorkBufferFixture {
 public:
  WorkBufferFixture() { smoke.AcquireWorkBuffer(); }

  std::span<std::uint8_t> buffer() { return smoke.WorkBuffer; }
  std::uint8_t& At(std::uint32_t x, std::uint32_t y) { return smoke.WorkBuffer[320 * y + x]; }
  void FillRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                std::uint8_t value) {
    for (std::uint32_t row = y; row < y + height; ++row) {
      std::fill_n(smoke.WorkBuffer.begin() + 320 * row + x, width, value);
    }
  }
  void FillPicture(std::uint8_t value) { FillRect(0, 0, 320, 200, value); }

  // The program's pictures, by its routines in the documented order, with no machine pacing:
  // the start frame, and the work of one step at `position`.
  void DrawStartFrame() {
    smoke.ClearWorkBuffer();
    smoke.DrawCellFrame(blocksmoke::kStartFramePosition);
    smoke.SmokePass();
  }
  void DrawStep(std::uint16_t position) {
    smoke.DarkenWorkBuffer();
    smoke.DrawCellFrame(position);
    smoke.SmokePass();
    smoke.SmokePass();
    smoke.DrawLogo();
  }

  platform::Machine pc;
  blocksmoke::BlockSmoke smoke{pc};
};

}  // namespace blocksmoke_testing
