// The smoke filter exactly as written down, one offset at a time with every offset 16-bit: the
// oracle for the program's faster loop, in the tests and beside it in the benchmark.
#pragma once

#include <cstdint>
#include <span>

namespace blocksmoke_testing {

inline void LiteralSmokePass(std::span<std::uint8_t> b) {
  unsigned v = 0;
  for (std::uint16_t o = 320; o <= 63'679; ++o) {
    const unsigned s = v + b[static_cast<std::uint16_t>(o + 9)] +
                       b[static_cast<std::uint16_t>(o + 644)] +
                       b[static_cast<std::uint16_t>(o - 3)] + b[static_cast<std::uint16_t>(8 * o)];
    v = s >> 2;
    if (v >= 100) v = 100;
    b[o] = static_cast<std::uint8_t>(v);
  }
}

}  // namespace blocksmoke_testing
