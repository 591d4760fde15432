// How far a run can go: every frame number a run is given or reaches is at most kLastFrame.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/clock.h"

namespace host {

// The last frame a run can reach; every frame number the command line takes is at most this.
// Frame n is handed over at tick (n + 1) x kTicksPerFrame, and the window turns ticks into
// nanoseconds as ticks x 5000 / 1007 (TicksToNanoseconds in frame_pacer.h). That product
// must stay exact in the int64_t the nanoseconds are kept in, or the deadlines of a long run would
// wrap into the past. It comes to 641,938,475, about 106 days of virtual time.
inline constexpr std::uint64_t kLastFrame =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000 /
        platform::kTicksPerFrame -
    1;
static_assert((kLastFrame + 1) * platform::kTicksPerFrame <=
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000);
static_assert((kLastFrame + 2) * platform::kTicksPerFrame >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000);

}  // namespace host
