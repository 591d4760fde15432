// One frame's picture, kept to tell whether a later frame shows the same: its visible bytes,
// its palette's generation and its mode. Live front-ends leave out presents of a picture shown
// already; running to a program's end looks for a picture that stands still.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/frame.h"

namespace host {

class FramePicture {
 public:
  bool Same(const platform::Frame& frame) const {
    return valid_ && frame.mode == mode_ && frame.palette_generation == palette_generation_ &&
           std::memcmp(frame.video_memory.data(), pixels_.data(), pixels_.size()) == 0;
  }
  void Remember(const platform::Frame& frame) {
    valid_ = true;
    mode_ = frame.mode;
    palette_generation_ = frame.palette_generation;
    std::memcpy(pixels_.data(), frame.video_memory.data(), pixels_.size());
  }
  void Forget() { valid_ = false; }

 private:
  bool valid_ = false;
  platform::VideoMode mode_ = platform::VideoMode::kText80x25;
  std::uint64_t palette_generation_ = 0;
  std::array<std::uint8_t, platform::kVisibleBytes> pixels_{};
};

}  // namespace host
