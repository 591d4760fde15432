/*
 * Turns ticks and frame numbers into text with integer arithmetic, with VirtualTimeText doing the
 * formatting for the other two.
 */
#include "host/player/play_state_text.h"

#include <cstdio>

namespace host {

std::string VirtualTimeText(platform::Tick tick) {
  // The dot clock, 25.175 MHz, is 251,750 dots a hundredth of a second.
  const std::uint64_t hundredths = tick / (platform::kTicksPerDot * 251'750);
  char text[40];
  std::snprintf(text, sizeof text, "%llu:%02u.%02u",
                static_cast<unsigned long long>(hundredths / 6000),
                static_cast<unsigned>(hundredths / 100 % 60), static_cast<unsigned>(hundredths % 100));
  return text;
}

std::string FrameTimeText(std::uint64_t number) {
  // Frame 0 is handed over one whole frame after tick zero, hence the + 1.
  return VirtualTimeText((number + 1) * platform::kTicksPerFrame);
}

std::string StateLineText(std::string_view program, std::uint64_t frame, platform::Tick tick,
                          std::string_view state) {
  std::string line = std::string(program) + "  " + VirtualTimeText(tick) + "  frame " +
                     std::to_string(frame);
  if (!state.empty()) line += "  " + std::string(state);
  return line;
}

}  // namespace host
