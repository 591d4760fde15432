// The run-time's pseudo-random generator (xorshift64*, seeded from the time of day).
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
  std::uint8_t hundredths = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

class RandomGenerator {
 public:
  void Seed(std::uint32_t seed);
  // Uniform over 0 to n - 1 (rejection sampling: no value is favoured); 0 when n is 0.
  std::uint16_t Below(std::uint16_t n);

 private:
  std::uint32_t Next32();
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

}  // namespace platform
