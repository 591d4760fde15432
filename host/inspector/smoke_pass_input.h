// blocksmoke's host side for the provenance of a work-buffer pixel (provenance.h's
// SmokePassInput): the picture a step's last smoke pass reads lies between no two operations,
// so it is made again here from the work buffer at the step's key test by the program's own
// routines, on a copy. Included only where blocksmoke is linked: its main.cpp, its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "blocksmoke/block_smoke.h"
#include "platform/machine.h"

namespace host {

inline std::vector<std::uint8_t> BlocksmokePassInput(std::span<const std::uint8_t> at_key_test,
                                                     std::optional<std::uint16_t> position) {
  std::vector<std::uint8_t> copy(at_key_test.begin(), at_key_test.end());
  if (copy.size() != blocksmoke::kWorkBufferBytes) return {};
  // The routines make no operation of the machine; they only need one to belong to.
  platform::Machine scratch;
  blocksmoke::BlockSmoke smoke(scratch);
  smoke.WorkBuffer = copy;
  if (!position) {
    smoke.ClearWorkBuffer();
    smoke.DrawCellFrame(blocksmoke::kStartFramePosition);
    return copy;
  }
  smoke.DarkenWorkBuffer();
  smoke.DrawCellFrame(*position);
  smoke.SmokePass();
  return copy;
}

}  // namespace host
