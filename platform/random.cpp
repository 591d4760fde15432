#include "platform/random.h"

namespace platform {

void RandomGenerator::Seed(std::uint32_t seed) {
  // Spread the seed over all 64 bits (splitmix64); xorshift needs a non-zero state.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  state_ = z != 0 ? z : 0x9E3779B97F4A7C15u;
}

std::uint32_t RandomGenerator::Next32() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Du) >> 32);
}

std::uint16_t RandomGenerator::Below(std::uint16_t n) {
  if (n == 0) return 0;
  // Values below 2^32 mod n would make the low results more likely; draw again on those. That
  // bound is below n, so it need only be worked out for the rare draw below n.
  for (;;) {
    const std::uint32_t r = Next32();
    if (r >= n || r >= (0u - std::uint32_t{n}) % n) return static_cast<std::uint16_t>(r % n);
  }
}

}  // namespace platform
