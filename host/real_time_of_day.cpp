/*
 * Splits a single reading of the system clock into local hours, minutes, seconds and hundredths.
 */
#include "host/real_time_of_day.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace host {

platform::TimeOfDay RealTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Taken from the same reading as the seconds, so the two can't straddle a tick. A remainder of
  // 327 ms gives 32.
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 /
      10;
  return platform::TimeOfDay{
      static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
      static_cast<std::uint8_t>(local.tm_sec), static_cast<std::uint8_t>(hundredths)};
}

}  // namespace host
