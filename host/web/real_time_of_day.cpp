// The browser's own clock, read as the page's script reads it. The C library's localtime would
// first set up the time zone, whose names it asks the browser for: a few milliseconds before
// the first frame, for nothing the machine uses.
#include "host/real_time_of_day.h"

#include <emscripten.h>

#include <cstdint>

namespace host {

namespace {

EM_JS(double, MillisecondsIntoLocalDay, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         now.getMilliseconds();
});

}  // namespace

platform::TimeOfDay RealTimeOfDay() {
  const auto milliseconds = static_cast<std::uint32_t>(MillisecondsIntoLocalDay());
  const std::uint32_t seconds = milliseconds / 1000;
  return platform::TimeOfDay{
      static_cast<std::uint8_t>(seconds / 3600), static_cast<std::uint8_t>(seconds / 60 % 60),
      static_cast<std::uint8_t>(seconds % 60), static_cast<std::uint8_t>(milliseconds % 1000 / 10)};
}

}  // namespace host
