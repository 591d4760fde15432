#include "host/terminal/link_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {
namespace {

// A link as a pty shows it: a queue of `capacity` bytes that the far end drains at `rate` a
// second, and a writer that offers a frame of `frame_bytes` at each 70 Hz deadline, draws it
// when the pace is ready and nothing is pending, and writes what the queue has room for.
struct LinkRun {
  std::uint64_t shown = 0;
  std::uint64_t offered = 0;
  // The most that stood queued before a frame began (after the first second).
  double worst_queued = 0;
  // The share of the time (after the first second) that more than 50 ms' worth stood queued:
  // what a key's answer, sent ahead of the rest of a frame, would wait behind.
  double share_over_50ms = 0;
};

LinkRun Simulate(double rate, double capacity, double frame_bytes, double seconds,
                 std::uint64_t cap = 0) {
  LinkPace pace(cap);
  constexpr Nanoseconds kStep = 250'000;
  constexpr Nanoseconds kFrame = 14'268'000;
  LinkRun run;
  double queued = 0;
  double pending = 0;
  bool full = false;  // the last write found the queue full, and the writer waits for room
  Nanoseconds next_frame = 0;
  // Writes what the queue and the pace allow; `after_wait`: the writer waited for room.
  const auto write = [&](Nanoseconds now, bool after_wait) {
    const double room = capacity - queued;
    const double taken = std::min({pending, room, static_cast<double>(pace.Allowance(now))});
    pace.Wrote(static_cast<std::size_t>(taken));
    queued += taken;
    pending -= taken;
    if (pending > 0 && taken == room) {
      if (after_wait && full) pace.Drained(static_cast<std::size_t>(taken), kStep);
      pace.Blocked();
      full = true;
    } else {
      full = false;
      if (pending == 0) pace.FrameWritten();
    }
  };
  std::uint64_t steps = 0, steps_over = 0;
  for (Nanoseconds now = 0; now < static_cast<Nanoseconds>(seconds * 1e9); now += kStep) {
    queued = std::max(0.0, queued - rate * static_cast<double>(kStep) / 1e9);
    if (now > 1'000'000'000) {
      ++steps;
      if (queued > rate * 0.05) ++steps_over;
    }
    if (pending > 0) write(now, true);
    if (now >= next_frame) {
      next_frame += kFrame;
      ++run.offered;
      if (pending == 0 && pace.Ready(now)) {
        ++run.shown;
        if (now > 1'000'000'000) run.worst_queued = std::max(run.worst_queued, queued);
        pending = frame_bytes;
        full = false;
        pace.FrameStarted(static_cast<std::size_t>(frame_bytes), now);
        write(now, false);
      }
    }
  }
  run.share_over_50ms = static_cast<double>(steps_over) / static_cast<double>(steps);
  return run;
}

TEST(LinkPace, FramesGoAsFastAsTheLinkDrainsThemAndNoFasterThanAsked) {
  struct Case {
    const char* what;
    double rate, capacity, frame_bytes;
    std::uint64_t cap;
    double min_fps, max_fps;
    // At most this many bytes stand in the queue when a frame begins.
    double max_queued;
    double max_share_over_50ms;
  };
  const Case cases[] = {
      // A fast link (sshd on localhost, a local terminal) keeps up: every frame.
      {"fast", 100e6, 22e3, 34e3, 0, 69.5, 70.2, 22e3, 0},
      // 1 MB/s and 200 kB/s with frames larger than the queue: each frame waits, measures the
      // link, and the next begins once it has drained.
      {"1 MB/s", 1e6, 22e3, 34e3, 0, 23, 30, 6e3, 0.05},
      {"200 kB/s", 200e3, 22e3, 34e3, 0, 4.5, 6, 6e3, 0.05},
      // Frames smaller than the queue never wait once paced: the pace probes upwards and finds
      // the queue full again now and then; a queue's worth at most stands before a frame.
      {"small frames on 200 kB/s", 200e3, 22e3, 8e3, 0, 18, 25.5, 22e3, 0.1},
      // A cap below what the link takes.
      {"capped at 500 kB/s", 100e6, 22e3, 34e3, 500'000, 13.5, 14.8, 22e3, 0},
  };
  for (const Case& c : cases) {
    const LinkRun run = Simulate(c.rate, c.capacity, c.frame_bytes, 10, c.cap);
    const double fps = static_cast<double>(run.shown) / 10;
    EXPECT_GE(fps, c.min_fps) << c.what;
    EXPECT_LE(fps, c.max_fps) << c.what;
    EXPECT_LE(run.worst_queued, c.max_queued) << c.what;
    EXPECT_LE(run.share_over_50ms, c.max_share_over_50ms) << c.what;
    std::printf("%s: %.1f frames a second, %.0f bytes queued at worst before a frame, %.1f %% "
                "of the time more than 50 ms' worth\n",
                c.what, fps, run.worst_queued, run.share_over_50ms * 100);
  }
}

TEST(LinkPace, AFasterLinkIsFoundAgain) {
  LinkPace pace(0);
  // A frame of 40 kB taken 20 kB at once, then 20 kB drained in 100 ms: 200 kB/s.
  pace.FrameStarted(40'000, 0);
  pace.Blocked();
  pace.Drained(20'000, 100'000'000);
  pace.FrameWritten();
  EXPECT_EQ(pace.drain_rate(), 200'000u);
  EXPECT_FALSE(pace.Ready(150'000'000));
  EXPECT_TRUE(pace.Ready(230'000'000));
  // Frames handed over at that rate, a little ahead, never wait: they say nothing of the
  // link.
  Nanoseconds now = 300'000'000;
  pace.FrameStarted(40'000, now);
  EXPECT_LE(pace.Allowance(now), 4096u);
  // A few seconds on, a frame goes out whole; it does not wait either, nor do the ones after
  // it: the rate is taken higher each time, and past any link's, no pace is kept at all.
  for (int frame = 0; frame < 400 && pace.drain_rate() != 0; ++frame, now += 14'000'000) {
    pace.FrameStarted(40'000, now);
    if (pace.Allowance(now) < 40'000) {
      EXPECT_LT(now, 4'400'000'000) << "a frame handed over slowly after the probe";
    }
    pace.Wrote(40'000);
    pace.FrameWritten();
  }
  EXPECT_EQ(pace.drain_rate(), 0u);
  EXPECT_LT(now, 4'600'000'000);
  EXPECT_TRUE(pace.Ready(now));
}

}  // namespace
}  // namespace host
