// The words of the state line a live front-end shows over the picture: which program, where
// the run is, and what it is doing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace host {

// Virtual time as minutes, seconds and hundredths: 1:05.32.
std::string VirtualTimeText(platform::Tick tick);
// The time at which frame `number` is handed over.
std::string FrameTimeText(std::uint64_t number);

// "blocksmoke  1:05.32  frame 4578  paused"; `state` is left off when empty.
std::string StateLineText(std::string_view program, std::uint64_t frame, platform::Tick tick,
                          std::string_view state);

}  // namespace host
