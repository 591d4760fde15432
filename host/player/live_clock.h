// The real time of a live run: the monotonic clock that frame deadlines are set on, and a sleep
// to such a deadline. Shared by the front-ends that pace frames themselves.
#pragma once

#include "host/player/frame_pacer.h"

namespace host {

Nanoseconds MonotonicNow();
// CPU time of this thread, and of the whole process, for the figures a screen writes out.
Nanoseconds ThreadCpuNow();
Nanoseconds ProcessCpuNow();

// Sleeps to an absolute time on the monotonic clock, so that the sleeps of a long run add no
// drift. A stop signal cuts the sleep short: the run loop ends the run right after.
void SleepUntil(Nanoseconds deadline);

}  // namespace host
