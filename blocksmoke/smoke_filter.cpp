// The smoke filter: one pass over rows 1-198 of WorkBuffer, in place and in ascending order.
//
// Every result is a quarter of five terms: the running value (the previous result), the bytes
// 9 and 644 ahead, the byte 3 behind and the scattered byte at (8 x o) mod 65,536, clamped at
// 100. The pass is one serial chain through the running value; all the work here is in keeping
// everything else off that chain without changing a single result.
#include "blocksmoke/block_smoke.h"

namespace blocksmoke {

namespace {

constexpr std::uint32_t kPassFirst = 320;  // row 1
constexpr std::uint32_t kPassEnd = 63'680;  // past row 198
constexpr unsigned kClamp = 100;

}  // namespace

void BlockSmoke::SmokePass() {
  std::uint8_t* const b = WorkBuffer.data();
  // The running value starts at 0 once per pass and is never reset per row: the first pixel of
  // each row takes the last one of the row above as its left neighbour.
  unsigned v = 0;
  // B[o - 3], B[o - 2] and B[o - 1] as they stand when o is visited. For the first three offsets
  // they are the end of row 0, which no pass writes; after that they are this pass's own
  // results, held here instead of being read back from the bytes just stored.
  unsigned back3 = b[kPassFirst - 3];
  unsigned back2 = b[kPassFirst - 2];
  unsigned back1 = b[kPassFirst - 1];
  // The scattered tap: a 16-bit offset, so 8 x o wraps modulo 65,536 and the tap walks the whole
  // buffer eight times over the pass, laying the small tiled copies of the picture over the
  // haze. Where it lands below o it reads this pass's results, at or above o the old picture,
  // and in rows 199 and the band the zeros past the picture; reading the live buffer gives each
  // of these exactly as the in-place order has it.
  auto tap = static_cast<std::uint16_t>(8 * kPassFirst);
  for (std::uint32_t o = kPassFirst; o < kPassEnd; ++o) {
    // +9 and +644 are always ahead of the pass and read the old picture; for rows 197 and 198
    // the +644 tap reads row 199 and the band (at most offset 64,323, no wrap needed).
    const unsigned others = unsigned{b[o + 9]} + b[o + 644] + back3 + b[tap];
    // Only this add, the shift and the clamp lie on the chain from one pixel to the next.
    unsigned next = (v + others) >> 2;  // five terms over four, truncated: the haze brightens
    next = next < kClamp ? next : kClamp;
    b[o] = static_cast<std::uint8_t>(next);
    back3 = back2;
    back2 = back1;
    back1 = next;
    v = next;
    tap = static_cast<std::uint16_t>(tap + 8);
  }
}

}  // namespace blocksmoke
