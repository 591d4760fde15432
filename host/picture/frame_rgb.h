// A frame as plain RGB bytes, for the files and the video.
#pragma once

#include <array>
#include <cstdint>

#include "platform/frame.h"

namespace host {

// The frame as 320 x 200 RGB (8 bits a component), black in text mode.
std::array<std::uint8_t, 320 * 200 * 3> FrameToRgb(const platform::Frame& frame);

}  // namespace host
