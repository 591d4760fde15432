// Wall-clock deadlines for the frames of a live run. Frame presentation is anchored once: the
// frame handed over at tick t is due at anchor_time + (t - anchor_tick) of real time, so the
// error never accumulates over a long run. After a stall of more than a few frames (a dragged
// window, a suspended laptop) the anchor moves to now, so the run goes on at its own pace
// instead of racing through the frames it missed.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace host {

using Nanoseconds = std::int64_t;

// Real time that `ticks` of virtual time last: ticks x 10^9 / 201,400,000 ns, exactly in
// integers (201.4 MHz = 8 x the 25.175 MHz dot clock).
constexpr Nanoseconds TicksToNanoseconds(platform::Tick ticks) {
  return static_cast<Nanoseconds>(ticks * 5000 / 1007);
}

inline constexpr Nanoseconds kFrameNanoseconds = TicksToNanoseconds(platform::kTicksPerFrame);

class FramePacer {
 public:
  // A frame later than this re-anchors instead of being caught up on.
  static constexpr Nanoseconds kStallLimit = 4 * kFrameNanoseconds;

  // The deadline of the frame handed over at `tick`, given the time `now`. The first frame
  // anchors the run and is due at once; so is a frame after a stall, which re-anchors.
  Nanoseconds DeadlineFor(platform::Tick tick, Nanoseconds now);
  // Makes the frame at `tick` due at `now` (after a pause, or the end of a fast-forward).
  void Reanchor(platform::Tick tick, Nanoseconds now);

  std::uint64_t reanchors() const { return reanchors_; }

 private:
  bool anchored_ = false;
  platform::Tick anchor_tick_ = 0;
  Nanoseconds anchor_time_ = 0;
  std::uint64_t reanchors_ = 0;
};

}  // namespace host
