// The smoke filter: one pass over rows 1-198 of WorkBuffer, in place and in ascending order.
//
// Every result is a quarter of five terms: the running value (the previous result), the bytes
// 9 and 644 ahead, the byte 3 behind and the scattered byte at (8 x o) mod 65,536, clamped at
// 100. The pass is one serial chain through the running value. Everything here is about keeping
// the rest off that chain without changing a single result: the two taps ahead are summed for a
// chunk of offsets at a time, the -3 tap is carried in registers, the clamp is a branch, and
// only the add of the running value and the shift stay on the chain.
#include <array>
#include <cstdint>

#include "blocksmoke/block_smoke.h"

namespace blocksmoke {

namespace {

constexpr std::uint32_t kPassFirst = 320;   // row 1
constexpr std::uint32_t kPassEnd = 63'680;  // past row 198
constexpr std::uint32_t kChunk = 48;        // whole groups of three offsets, see Chain
constexpr unsigned kClamp = 100;
static_assert((kPassEnd - kPassFirst) % kChunk == 0 && kChunk % 3 == 0);

// The running value and the last three results. At the start of every group of three offsets
// o, o + 1, o + 2, oldest holds B[o - 3], middle B[o - 2] and newest B[o - 1]; each step takes
// the oldest as its -3 tap and leaves its own result in that register, so the three roles go
// round without a move. For the first three offsets of the pass they hold the end of row 0,
// which no pass writes; after that this pass's own results, held here instead of being read
// back from the bytes just stored.
struct Chain {
  unsigned v;  // set to 0 once per pass, never reset per row
  unsigned oldest, middle, newest;
};

// One offset. `rest` is the sum of its +9, +644 and scattered taps; `back3` is B[o - 3] on the
// way in and B[o] on the way out.
[[gnu::always_inline]] inline void FilterOffset(std::uint8_t& out, unsigned rest, unsigned& back3,
                                                unsigned& v) {
  unsigned others = rest + back3;
  // Pins the order of the adds, so that the compiler cannot fold the running value in first
  // and put a second add on the chain (an empty statement: no instruction).
  asm("" : "+r"(others));
  unsigned next = (v + others) >> 2;  // truncating: five terms over four, the haze brightens
  asm("" : "+r"(next));               // compare the result itself: no copy of the unshifted sum
  // Rare in the first pass of a step and in long runs in the second: a predicted branch keeps
  // the compare off the chain, where a select would add two steps to it. The empty volatile
  // statement keeps the compiler from turning the branch into a select; the clamp is laid out
  // of line, so the usual path falls through with no taken jump at every offset.
  if (next > kClamp) [[unlikely]] {
    next = kClamp;
    asm volatile("");
  }
  out = static_cast<std::uint8_t>(next);  // in place, before the next offset reads it
  back3 = next;
  v = next;
}

// A chunk of offsets from `first`, three at a time. `scattered` gives the scattered tap of the
// chunk's i-th offset; it is read as the pass reaches that offset, so where it lands behind it
// sees this pass's result, as the in-place order has it.
template <typename ScatteredByte>
[[gnu::always_inline]] inline void FilterChunk(std::uint8_t* b, std::uint32_t first,
                                               const std::uint16_t* ahead, ScatteredByte scattered,
                                               Chain& c) {
  // Unrolled whole: the chunk's offsets become constant displacements, and no counter or
  // pointer steps are left between the chain's instructions.
#pragma GCC unroll 16
  for (std::uint32_t i = 0; i < kChunk; i += 3) {
    FilterOffset(b[first + i], ahead[i] + scattered(i), c.oldest, c.v);
    FilterOffset(b[first + i + 1], ahead[i + 1] + scattered(i + 1), c.middle, c.v);
    FilterOffset(b[first + i + 2], ahead[i + 2] + scattered(i + 2), c.newest, c.v);
  }
}

}  // namespace

void BlockSmoke::SmokePass() {
  std::uint8_t* const b = WorkBuffer.data();
  Chain chain{.v = 0,
              .oldest = b[kPassFirst - 3],
              .middle = b[kPassFirst - 2],
              .newest = b[kPassFirst - 1]};
  std::array<std::uint16_t, kChunk> ahead;
  for (std::uint32_t first = kPassFirst; first < kPassEnd; first += kChunk) {
    // +9 and +644 lie ahead of every offset of the chunk, so the pass has not rewritten them
    // yet: they read the old picture and can be summed before the chunk runs. For rows 197 and
    // 198 the +644 tap reads row 199 and the band (at most offset 64,323: no wrap needed).
    for (std::uint32_t i = 0; i < kChunk; ++i) {
      ahead[i] = static_cast<std::uint16_t>(b[first + i + 9] + b[first + i + 644]);
    }
    // The scattered tap, 16-bit: 8 x o wraps modulo 65,536, so over each run of 8,192 offsets
    // it walks the whole buffer in steps of eight, which lays the small tiled copies of the
    // picture over the haze. Behind o it reads this pass's results, at or above o the old
    // picture, in row 199 and the band the zeros past the picture.
    const auto tap = static_cast<std::uint16_t>(8 * first);
    if (tap + 8 * (kChunk - 1) < 65'536) {
      const std::uint8_t* const scattered = b + tap;
      FilterChunk(
          b, first, ahead.data(),
          [scattered](std::uint32_t i) -> unsigned { return scattered[8 * i]; }, chain);
    } else {  // the chunk in which the tap wraps back to offset 0
      FilterChunk(
          b, first, ahead.data(),
          [b, tap](std::uint32_t i) -> unsigned {
            return b[static_cast<std::uint16_t>(tap + 8 * i)];
          },
          chain);
    }
  }
}

}  // namespace blocksmoke
