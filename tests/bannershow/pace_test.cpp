// The show's pace with the default cost table, in frames of virtual time: what a viewer saw on
// the PC the program was made for.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "bannershow/bannershow.h"

namespace {

struct Phase {
  const char* name;
  int first_step;
  int last_step;
  double min_frames;
  double max_frames;
};

TEST(BannershowPace, PhasesTakeTheFramesOfTheOriginalMachine) {
  // Frames each of steps 1-26 takes, played one by one on a machine with the default table.
  platform::Machine machine;
  bannershow::BannerShow show(machine);
  std::array<double, 27> frames_of_step{};
  for (int step = 1; step <= 26; ++step) {
    const platform::Tick start = machine.now();
    show.PlayScriptStep(step);
    frames_of_step[static_cast<std::size_t>(step)] =
        static_cast<double>(machine.now() - start) / static_cast<double>(platform::kTicksPerFrame);
    std::printf("step %2d: %6.1f frames\n", step, frames_of_step[static_cast<std::size_t>(step)]);
  }

  // Typed lines: 392 and 152 glyph rows, a few rows a frame; the greetings: one colour step a
  // frame, 90 of them, and the short holds.
  const std::vector<Phase> phases = {
      {"banner scrolls in", 5, 5, 10, 14},
      {"banner rises", 6, 6, 40, 50},
      {"titles and credits typed", 7, 11, 392.0 / 6, 392.0 / 2},
      {"lower burn", 12, 12, 180, 240},
      {"middle burn", 13, 13, 70, 140},
      {"two lines typed", 14, 15, 152.0 / 6, 152.0 / 2},
      {"colour morph", 16, 16, 55, 70},
      {"squeeze", 17, 17, 280, 350},
      {"greetings", 18, 25, 88, 100},
  };
  for (const Phase& phase : phases) {
    double frames = 0;
    for (int step = phase.first_step; step <= phase.last_step; ++step) {
      frames += frames_of_step[static_cast<std::size_t>(step)];
    }
    std::printf("%-26s steps %2d-%2d: %6.1f frames\n", phase.name, phase.first_step,
                phase.last_step, frames);
    EXPECT_GE(frames, phase.min_frames) << phase.name;
    EXPECT_LE(frames, phase.max_frames) << phase.name;
  }
  const double seconds = platform::TicksToSeconds(machine.now());
  std::printf("closing line after %.2f s\n", seconds);
  EXPECT_GE(seconds, 13.0);
  EXPECT_LE(seconds, 15.0);
}

}  // namespace
