// The show's pace with the default cost table, in frames of virtual time: what a viewer saw on
// the PC the program was made for.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"

namespace {

using platform::Tick;

struct Phase {
  const char* name;
  int first_step;
  int last_step;
  double min_frames;
  double max_frames;
};

double Frames(Tick ticks) {
  return static_cast<double>(ticks) / static_cast<double>(platform::kTicksPerFrame);
}

TEST(BannershowPace, PhasesTakeTheFramesOfTheOriginalMachine) {
  const std::vector<Phase> phases = {
      {"banner scrolls in", 5, 5, 10, 14},
      {"banner rises", 6, 6, 40, 50},
      {"titles and credits typed", 7, 11, 0, 1e9},
      {"lower burn", 12, 12, 180, 240},
      {"middle burn", 13, 13, 70, 140},
      {"two lines typed", 14, 15, 0, 1e9},
      {"colour morph", 16, 16, 55, 70},
      {"squeeze", 17, 17, 280, 350},
      {"greetings", 18, 25, 0, 1e9},
  };
  platform::Machine machine;
  bannershow::BannerShow show(machine);
  int step = 1;
  for (const Phase& phase : phases) {
    while (step < phase.first_step) show.PlayScriptStep(step++);
    const Tick start = machine.now();
    while (step <= phase.last_step) show.PlayScriptStep(step++);
    const double frames = Frames(machine.now() - start);
    std::printf("%-26s steps %2d-%2d: %7.1f frames\n", phase.name, phase.first_step,
                phase.last_step, frames);
    EXPECT_GE(frames, phase.min_frames) << phase.name;
    EXPECT_LE(frames, phase.max_frames) << phase.name;
  }
  while (step <= 26) show.PlayScriptStep(step++);
  const double seconds = platform::TicksToSeconds(machine.now());
  std::printf("closing line after %.2f s (%.1f frames)\n", seconds, Frames(machine.now()));
  EXPECT_GE(seconds, 13.0);
  EXPECT_LE(seconds, 15.0);
}

}  // namespace
