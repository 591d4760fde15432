// The virtual clock: the only source of time inside the machine.
//
// Time is counted in ticks of an eighth of the VGA dot clock (25.175 MHz x 8), so that the cost
// of every operation in the cost table is a whole number of ticks. A mode 13h frame is
// 800 x 449 dots and its vertical retrace is the first two of those lines. Time 0 is the start of
// the first frame's scan-out; retrace k (k = 1, 2, ...) begins at k x kTicksPerFrame and lasts
// kRetraceTicks. Only platform operations move the clock; at every retrace start it hands one
// frame to the host through the handler.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using Tick = std::uint64_t;

inline constexpr Tick kTicksPerDot = 8;
inline constexpr Tick kDotsPerLine = 800;
inline constexpr Tick kLinesPerFrame = 449;
inline constexpr Tick kTicksPerFrame = kTicksPerDot * kDotsPerLine * kLinesPerFrame;
inline constexpr Tick kRetraceTicks = kTicksPerDot * kDotsPerLine * 2;
inline constexpr double kTicksPerSecond = 25'175'000.0 * static_cast<double>(kTicksPerDot);
inline constexpr double kFramesPerSecond =
    kTicksPerSecond / static_cast<double>(kTicksPerFrame);  // 70.086 Hz

// Microseconds of virtual time as the nearest whole number of ticks.
Tick MicrosecondsToTicks(double microseconds);
double TicksToSeconds(Tick ticks);
std::uint64_t TicksToMicroseconds(Tick ticks);

// Bit 3 of port 3DAh at instant `t`.
constexpr bool RetraceActiveAt(Tick t) {
  return t >= kTicksPerFrame && t % kTicksPerFrame < kRetraceTicks;
}

// Tick at which the retrace that begins strictly after `t` begins.
constexpr Tick NextRetraceStartAfter(Tick t) {
  return (t / kTicksPerFrame + 1) * kTicksPerFrame;
}

// Start of the first poll of a status loop whose reads begin at `first_read` and follow one
// another every `read_cost` ticks, that samples the retrace bit as `want_active`.
Tick FirstPollSampling(Tick first_read, Tick read_cost, bool want_active);

class VirtualClock {
 public:
  // Called at every retrace start, with now() equal to that start. May throw to end the run.
  using RetraceHandler = std::function<void()>;

  Tick now() const { return now_; }
  // Retraces begun so far; the frame handed over at retrace k has number k - 1.
  std::uint64_t retraces_begun() const { return retraces_begun_; }
  Tick next_retrace_start() const { return next_retrace_; }

  void set_retrace_handler(RetraceHandler handler) { handler_ = std::move(handler); }

  // Moves time on by `ticks`, handing over a frame at each retrace start reached.
  void Advance(Tick ticks) {
    if (now_ + ticks < next_retrace_) {
      now_ += ticks;
    } else {
      AdvanceTo(now_ + ticks);
    }
  }
  void AdvanceTo(Tick target);

 private:
  Tick now_ = 0;
  Tick next_retrace_ = kTicksPerFrame;
  std::uint64_t retraces_begun_ = 0;
  RetraceHandler handler_;
};

}  // namespace platform
