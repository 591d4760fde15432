// What leaves the machine: one frame at every retrace start, handed to the host's sink.
#pragma once

#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "platform/frame_events.h"
#include "platform/video.h"

namespace platform {

class Keyboard;

// The picture the monitor showed during the frame that has just ended: video memory, DAC and
// mode as they stood at the retrace start. The references are valid during the callback only.
struct Frame {
  std::uint64_t number;  // 0 for the first retrace
  Tick tick;             // when it was handed over
  VideoMode mode;
  const VideoBytes& video_memory;
  const Palette& palette;
  std::uint64_t palette_generation;  // changes only when the palette does
  bool at_retrace;  // false for the final picture: the screen as the program left it
  // What the program did during this frame; null only for frames made outside a machine.
  const FrameEvents* events;
  // The blocks of main memory handed to the program so far (their counts in events).
  std::span<const WatchedBlock> blocks = {};
  // For each byte of video memory, what wrote it last (VideoWriter); empty unless the machine
  // watches.
  std::span<const std::uint8_t> video_writers = {};
  // The machine's operations ended by then (operations.h): where a step finer than a frame
  // goes on from.
  std::uint64_t operations = 0;
};

class FrameSink {
 public:
  enum class Next { kContinue, kStop };
  virtual ~FrameSink() = default;
  // Called at every retrace start, with the machine paused there. Key events given to
  // `keyboard` now enter the machine at this instant. kStop ends the run: the program is
  // unwound and never runs again.
  virtual Next OnFrame(const Frame& frame, Keyboard& keyboard) = 0;
};

}  // namespace platform
