/*
 * Turns frame ticks into real-time deadlines measured from one anchor, a tick paired with a time,
 * which moves when a frame comes too late.
 */
#include "host/player/frame_pacer.h"

namespace host {

Nanoseconds FramePacer::DeadlineFor(platform::Tick tick, Nanoseconds now) {
  if (!anchored_ || tick < anchor_tick_) {
    anchored_ = true;
    anchor_tick_ = tick;
    anchor_time_ = now;
    return now;
  }
  const Nanoseconds deadline = anchor_time_ + TicksToNanoseconds(tick - anchor_tick_);
  // An early frame gives a negative difference and keeps its deadline.
  if (now - deadline > kStallLimit) {
    Reanchor(tick, now);
    ++reanchors_;
    return now;
  }
  return deadline;
}

void FramePacer::Reanchor(platform::Tick tick, Nanoseconds now) {
  anchored_ = true;
  anchor_tick_ = tick;
  anchor_time_ = now;
}

}  // namespace host
