/*
 * Reads the system's clocks as nanosecond counts and sleeps until a time on the monotonic one.
 * Deadlines given to SleepUntil must come from MonotonicNow, since both use the same clock.
 */
#include "host/player/live_clock.h"

#include <sys/resource.h>
#include <time.h>

#include <cerrno>

#include "host/run_session.h"

namespace host {

namespace {

Nanoseconds ReadClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return Nanoseconds{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

Nanoseconds MonotonicNow() {
  return ReadClock(CLOCK_MONOTONIC);
}

Nanoseconds ThreadCpuNow() {
  return ReadClock(CLOCK_THREAD_CPUTIME_ID);
}

Nanoseconds ProcessCpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) {
    return Nanoseconds{t.tv_sec} * 1'000'000'000 + Nanoseconds{t.tv_usec} * 1'000;
  };
  // User and system time together, over all threads of the process.
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

void SleepUntil(Nanoseconds deadline) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
  until.tv_nsec = deadline % 1'000'000'000;
  // The deadline is absolute, so a sleep broken by a signal resumes with the same value.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    if (PendingStopSignal() != 0) return;
  }
}

}  // namespace host
