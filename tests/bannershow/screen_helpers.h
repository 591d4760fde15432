// Small helpers for the bannershow tests: pictures set up and read back through the adapter's
// memory, which costs nothing and bypasses the program's own operations.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace bannershow_testing {

inline std::uint8_t& Pixel(platform::Machine& machine, unsigned x, unsigned y) {
  return machine.video().memory().at(320 * y + x);
}

// A picture with no two neighbouring bytes alike, none of them 0, so that any write shows.
inline void FillWithPattern(platform::Machine& machine, std::uint32_t seed = 1) {
  std::uint32_t state = seed;
  for (std::uint8_t& byte : machine.video().memory()) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(1 + (state >> 24) % 255);
  }
}

inline std::vector<std::uint8_t> Snapshot(const platform::Machine& machine) {
  const auto& memory = machine.video().memory();
  return {memory.begin(), memory.end()};
}

// Offsets whose bytes differ between two snapshots.
inline std::vector<std::uint32_t> ChangedOffsets(const std::vector<std::uint8_t>& before,
                                                 const std::vector<std::uint8_t>& after) {
  std::vector<std::uint32_t> changed;
  for (std::uint32_t o = 0; o < before.size(); ++o) {
    if (before[o] != after[o]) changed.push_back(o);
  }
  return changed;
}

}  // namespace bannershow_testing
