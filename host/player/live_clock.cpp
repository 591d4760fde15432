#include "host/player/live_clock.h"

#include <time.h>

#include <cerrno>

#include "host/run_session.h"

namespace host {

Nanoseconds MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanoseconds{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntil(Nanoseconds deadline) {
  timespec until{};
  until.tv_sec = deadline / 1'000'000'000;
  until.tv_nsec = deadline % 1'000'000'000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    if (PendingStopSignal() != 0) return;
  }
}

}  // namespace host
