// The player's parts: frame deadlines, the viewer's keys and the pacing figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/player/frame_pacer.h"
#include "host/player/pacing_stats.h"
#include "host/run/pc_keys.h"
#include "host/run/viewer_keys.h"

namespace host {
namespace {

constexpr Nanoseconds kStart = 5'000'000'000;

platform::Tick TickOf(std::uint64_t frame) {
  return (frame + 1) * platform::kTicksPerFrame;
}

TEST(FramePacer, DeadlinesAreAbsoluteAndDoNotDriftOverHours) {
  FramePacer pacer;
  EXPECT_EQ(pacer.DeadlineFor(TickOf(0), kStart), kStart);
  // Each frame asked for just in time: the deadlines stay on start + k / 70.086 Hz.
  for (const std::uint64_t k : {1ull, 2ull, 70ull, 4'205ull, 252'309ull}) {
    const Nanoseconds exact =
        kStart + std::llround(static_cast<double>(k) * 1e9 / platform::kFramesPerSecond);
    const Nanoseconds deadline = pacer.DeadlineFor(TickOf(k), exact);
    EXPECT_LE(std::llabs(deadline - exact), 1) << "frame " << k;
  }
  EXPECT_EQ(pacer.reanchors(), 0u);
  EXPECT_EQ(kFrameNanoseconds, 14'268'123);  // 1 / 70.086 Hz
}

TEST(FramePacer, CatchesUpOnAShortDelayAndReanchorsAfterAStall) {
  FramePacer pacer;
  pacer.DeadlineFor(TickOf(0), kStart);
  // Three frames late: the deadline stays where it was, so the next frames come early.
  const Nanoseconds due10 = kStart + 10 * kFrameNanoseconds + 1;
  EXPECT_LE(std::llabs(pacer.DeadlineFor(TickOf(10), due10 + 3 * kFrameNanoseconds) - due10), 2);
  EXPECT_EQ(pacer.reanchors(), 0u);
  // Five frames late: the frame is due now and the ones after follow it.
  const Nanoseconds late = kStart + 25 * kFrameNanoseconds;
  EXPECT_EQ(pacer.DeadlineFor(TickOf(20), late), late);
  EXPECT_EQ(pacer.reanchors(), 1u);
  EXPECT_EQ(pacer.DeadlineFor(TickOf(21), late), late + kFrameNanoseconds);
  // After a pause the host re-anchors by hand.
  pacer.Reanchor(TickOf(30), kStart * 3);
  EXPECT_EQ(pacer.DeadlineFor(TickOf(31), kStart * 3), kStart * 3 + kFrameNanoseconds);
}

TEST(ViewerKeys, NeedTheirModifierAndNameRealKeys) {
  struct Case {
    std::string_view key;
    bool ctrl, alt;
    ViewerAction action;
  };
  const Case cases[] = {
      {"f9", true, false, ViewerAction::kPauseResume},
      {"f10", true, false, ViewerAction::kStepFrame},
      {"f7", true, false, ViewerAction::kStepBack},
      {"f8", true, true, ViewerAction::kInspector},
      {"f11", true, true, ViewerAction::kFastForward},
      {"f12", true, false, ViewerAction::kScreenshot},
      {"enter", false, true, ViewerAction::kFullscreen},
      {"f9", false, false, ViewerAction::kNone},
      {"f12", false, true, ViewerAction::kNone},
      {"enter", true, false, ViewerAction::kNone},
      {"kpenter", false, true, ViewerAction::kNone},
      {"esc", true, true, ViewerAction::kNone},
      {"space", true, false, ViewerAction::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerActionFor(c.key, c.ctrl, c.alt), c.action) << c.key;
  }
  const std::string help = ViewerKeyHelp();
  for (const ViewerKey& key : AllViewerKeys()) {
    EXPECT_TRUE(FindPcKey(key.key).has_value()) << key.key;
    EXPECT_NE(key.key, "esc");  // the programs' own key
    EXPECT_NE(help.find(key.what), std::string::npos) << key.what;
  }
  EXPECT_NE(help.find("Ctrl+F9"), std::string::npos);
  EXPECT_NE(help.find("Alt+Enter"), std::string::npos);
}

TEST(PacingStats, CountsLateFramesAndGivesPercentiles) {
  PacingStats stats;
  for (int i = 0; i < 98; ++i) stats.RecordLateness(50'000);  // 0.05 ms
  stats.RecordLateness(3'000'000);
  stats.RecordLateness(20'000'000);
  stats.RecordLateness(-5);  // early counts as on time
  EXPECT_EQ(stats.paced_frames(), 101u);
  EXPECT_EQ(stats.late_frames(1'000'000), 2u);
  EXPECT_EQ(stats.late_frames(kFrameNanoseconds), 1u);
  EXPECT_EQ(stats.LatenessPercentile(0.5), 60'000);  // the top of the 10 us bin
  EXPECT_EQ(stats.LatenessPercentile(0.99), 3'010'000);
  EXPECT_NE(stats.Report("test", 0).find("late_over_1ms: 2"), std::string::npos);
}

}  // namespace
}  // namespace host
