#include "host/terminal/link_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

// A link as a pty shows it: a queue of `capacity` bytes that the far end drains at `rate` a
// second, and a writer that offers a frame of `frame_bytes` at each 70 Hz deadline, draws it
// when the pace is ready and nothing is pending, and writes what the queue has room for.
struct LinkRun {
  std::uint64_t shown = 0;
  std::uint64_t offered = 0;
  // The most that stood queued before a frame began (after the first second), and the most
  // a frame's last byte waited behind in all.
  double worst_queued = 0;
  double worst_lag_seconds = 0;
};

LinkRun Simulate(double rate, double capacity, double frame_bytes, double seconds,
                 std::uint64_t cap = 0) {
  LinkPace pace(cap);
  constexpr Nanoseconds kStep = 250'000;
  constexpr Nanoseconds kFrame = 14'268'000;
  LinkRun run;
  double queued = 0;
  double pending = 0;
  Nanoseconds next_frame = 0;
  for (Nanoseconds now = 0; now < static_cast<Nanoseconds>(seconds * 1e9); now += kStep) {
    queued = std::max(0.0, queued - rate * static_cast<double>(kStep) / 1e9);
    if (pending > 0) {
      const double room = capacity - queued;
      const double taken = std::min(pending, room);
      queued += taken;
      pending -= taken;
      if (pending > 0) {
        pace.Blocked(static_cast<std::size_t>(frame_bytes - pending), now);
      } else {
        pace.FrameWritten(now);
        if (now > 1'000'000'000) run.worst_lag_seconds = std::max(run.worst_lag_seconds, queued / rate);
      }
    }
    if (now >= next_frame) {
      next_frame += kFrame;
      ++run.offered;
      if (pending == 0 && pace.Ready(now)) {
        ++run.shown;
        if (now > 1'000'000'000) run.worst_queued = std::max(run.worst_queued, queued);
        pending = frame_bytes;
        pace.FrameStarted(static_cast<std::size_t>(frame_bytes), now);
        const double taken = std::min(pending, capacity - queued);
        queued += taken;
        pending -= taken;
        if (pending > 0) {
          pace.Blocked(static_cast<std::size_t>(taken), now);
        } else {
          pace.FrameWritten(now);
        }
      }
    }
  }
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
  };
  const Case cases[] = {
      // A fast link (sshd on localhost, a local terminal) keeps up: every frame.
      {"fast", 100e6, 22e3, 34e3, 0, 69.5, 70.2, 22e3},
      // 1 MB/s and 200 kB/s with frames larger than the queue: each frame waits, measures the
      // link, and the next begins once it has drained.
      {"1 MB/s", 1e6, 22e3, 34e3, 0, 23, 30, 6e3},
      {"200 kB/s", 200e3, 22e3, 34e3, 0, 4.5, 6, 6e3},
      // Frames smaller than the queue never wait once paced: the pace probes upwards and finds
      // the queue full again now and then; a queue's worth at most stands before a frame.
      {"small frames on 200 kB/s", 200e3, 22e3, 8e3, 0, 18, 25.5, 22e3},
      // A cap below what the link takes.
      {"capped at 500 kB/s", 100e6, 22e3, 34e3, 500'000, 13.5, 14.8, 22e3},
  };
  for (const Case& c : cases) {
    const LinkRun run = Simulate(c.rate, c.capacity, c.frame_bytes, 10, c.cap);
    const double fps = static_cast<double>(run.shown) / 10;
    EXPECT_GE(fps, c.min_fps) << c.what;
    EXPECT_LE(fps, c.max_fps) << c.what;
    EXPECT_LE(run.worst_queued, c.max_queued) << c.what;
  }
}

TEST(LinkPace, AFasterLinkIsFoundAgain) {
  LinkPace pace(0);
  // A frame of 40 kB taken 20 kB at once, the rest over 100 ms: 200 kB/s.
  pace.FrameStarted(40'000, 0);
  pace.Blocked(20'000, 0);
  pace.FrameWritten(100'000'000);
  EXPECT_EQ(pace.drain_rate(), 200'000u);
  EXPECT_FALSE(pace.Ready(150'000'000));
  EXPECT_TRUE(pace.Ready(230'000'000));
  // Then frames go out without a wait: the rate is taken higher each time, and past any
  // link's, no pace is kept at all.
  Nanoseconds now = 300'000'000;
  for (int frame = 0; frame < 100 && pace.drain_rate() != 0; ++frame, now += 14'000'000) {
    pace.FrameStarted(1000, now);
    pace.FrameWritten(now);
  }
  EXPECT_EQ(pace.drain_rate(), 0u);
  EXPECT_TRUE(pace.Ready(now));
}

}  // namespace
}  // namespace host
