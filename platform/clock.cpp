#include "platform/clock.h"

#include <cmath>

namespace platform {

Tick MicrosecondsToTicks(double microseconds) {
  return static_cast<Tick>(std::llround(microseconds * kTicksPerSecond / 1e6));
}

double TicksToSeconds(Tick ticks) {
  return static_cast<double>(ticks) / kTicksPerSecond;
}

std::uint64_t TicksToMicroseconds(Tick ticks) {
  return static_cast<std::uint64_t>(
      std::llround(static_cast<double>(ticks) * 1e6 / kTicksPerSecond));
}

namespace {

// Index of the first read, counting from 0 at `first_read`, that starts at or after `t`.
Tick ReadsBefore(Tick first_read, Tick read_cost, Tick t) {
  if (t <= first_read) return 0;
  return (t - first_read + read_cost - 1) / read_cost;
}

}  // namespace

Tick FirstPollSampling(Tick first_read, Tick read_cost, bool want_active) {
  if (RetraceActiveAt(first_read) == want_active) return first_read;
  if (read_cost == 0) {
    // Free reads sample every instant: the loop sees the very first tick of the change.
    if (want_active) return NextRetraceStartAfter(first_read);
    return first_read - first_read % kTicksPerFrame + kRetraceTicks;
  }
  Tick read = first_read;
  // Each round jumps to the first read at or after the next edge of the wanted kind; with reads
  // slower than the retrace is long, that read can miss the interval and another round follows.
  for (;;) {
    Tick edge =
        want_active ? NextRetraceStartAfter(read) : read - read % kTicksPerFrame + kRetraceTicks;
    read = first_read + ReadsBefore(first_read, read_cost, edge) * read_cost;
    if (RetraceActiveAt(read) == want_active) return read;
  }
}

void VirtualClock::AdvanceTo(Tick target) {
  while (next_retrace_ <= target) {
    now_ = next_retrace_;
    next_retrace_ += kTicksPerFrame;
    ++retraces_begun_;
    if (handler_) handler_();
  }
  now_ = target;
}

}  // namespace platform
