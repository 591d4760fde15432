// The whole program, headless, on a fresh machine: pacing, pictures, keys, exit and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "blocksmoke/block_smoke.h"
#include "tests/blocksmoke/work_buffer_fixture.h"
#include "tests/support/program_run.h"

namespace {

using testing_support::KeyAtFrame;
using testing_support::ProgramRun;
using testing_support::ProgramRunOptions;
using testing_support::RecordedFrame;
using testing_support::RunProgram;

constexpr std::uint64_t kStartPause = 144;
constexpr std::uint64_t kStepFrames = 7;
constexpr std::uint64_t kPresentedBytes = 198 * 320;
constexpr std::uint8_t kLetterAPressed = 0x1E;

// The first frame that shows step s.
constexpr std::uint64_t StepFrame(std::uint64_t s) {
  return kStartPause + kStepFrames * s;
}

// The pictures the program should show, made by calling its routines in the documented order
// on a machine of their own.
class ExpectedPictures : public blocksmoke_testing::WorkBufferFixture {
 public:
  ExpectedPictures() { DrawStartFrame(); }
  void Step(std::uint16_t position) { DrawStep(position); }
  // Screen row y is picture row y + 1; rows 198 and 199 stay 0.
  bool Shows(const RecordedFrame& frame) {
    if (frame.video.size() != 65'536) return false;  // a frame recorded without its picture
    return std::equal(buffer().begin() + 320, buffer().begin() + 320 + kPresentedBytes,
                      frame.video.begin()) &&
           std::all_of(frame.video.begin() + kPresentedBytes, frame.video.begin() + 64'000,
                       [](std::uint8_t b) { return b == 0; });
  }
};

TEST(BlockSmokeProgram, StartFrameHoldsThenTheStepsChangeThePictureEverySevenFrames) {
  ProgramRunOptions options;
  options.max_frames = StepFrame(12);
  const ProgramRun run = RunProgram(&blocksmoke::Run, options);
  ASSERT_FALSE(run.exit_code.has_value()) << "only Esc ends it";
  ASSERT_EQ(run.frames.size(), StepFrame(12));

  ExpectedPictures expected;
  for (std::uint64_t f = 0; f < kStartPause; ++f) {
    ASSERT_EQ(run.frames[f].mode, platform::VideoMode::kGraphics320x200);
    ASSERT_TRUE(expected.Shows(run.frames[f])) << "frame " << f << " is not the start frame";
  }
  for (std::uint16_t s = 0; s < 12; ++s) {
    expected.Step(static_cast<std::uint16_t>(160 * s));
    for (std::uint64_t f = StepFrame(s); f < StepFrame(s + 1); ++f) {
      ASSERT_TRUE(expected.Shows(run.frames[f])) << "step " << s << ", frame " << f;
    }
    EXPECT_FALSE(run.frames[StepFrame(s)].SamePicture(run.frames[StepFrame(s) - 1])) << s;
  }
  EXPECT_EQ(run.counts.dac_writes, 259u);
  EXPECT_TRUE(run.console_err.empty());
}

// Step 199 asks for the frame past the table and draws none; the next steps start the cycle
// again at position 0 (frame 1) and 160 (frame 2).
TEST(BlockSmokeProgram, TheCycleEndsWithAnEmptyStepAndStartsAgain) {
  ProgramRunOptions options;
  options.max_frames = StepFrame(202);
  options.keep_first = StepFrame(198);
  const ProgramRun run = RunProgram(&blocksmoke::Run, options);
  ASSERT_EQ(run.frames.size(), StepFrame(202));

  ExpectedPictures expected;
  for (std::uint32_t s = 0; s < 198; ++s) expected.Step(static_cast<std::uint16_t>(160 * s));
  const std::uint16_t positions[] = {160 * 198, 160 * 199, 0, 160};
  for (std::uint64_t k = 0; k < std::size(positions); ++k) {
    expected.Step(positions[k]);
    EXPECT_TRUE(expected.Shows(run.frames[StepFrame(198 + k)])) << "step " << 198 + k;
  }
}

struct KeyCase {
  const char* name;
  std::vector<KeyAtFrame> keys;
  std::uint64_t max_frames;
  bool ends;                // with text mode and exit code 0
  std::uint64_t frames;     // handed over in all
  std::uint64_t last_step;  // the last step shown
};

TEST(BlockSmokeProgram, EscHeldAtATestEndsItAndNothingElseDoes) {
  const KeyCase cases[] = {
      {"Esc held from the start shows only the start frame",
       {{0, testing_support::kEscPress}},
       1000,
       true,
       kStartPause,
       0},
      {"Esc tapped between two tests goes unseen",
       {{StepFrame(1) + 1, testing_support::kEscPress},
        {StepFrame(1) + 2, testing_support::kEscRelease}},
       StepFrame(4),
       false,
       StepFrame(4),
       3},
      {"Esc held at a test ends it before any further drawing",
       {{StepFrame(0) + 3, testing_support::kEscPress}},
       1000,
       true,
       StepFrame(1),
       0},
      {"another key held at a test continues",
       {{StepFrame(0) + 3, {kLetterAPressed}}},
       StepFrame(3),
       false,
       StepFrame(3),
       2},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRunOptions options;
    options.keys = c.keys;
    options.max_frames = c.max_frames;
    options.keep_first = c.frames - 1;  // only the last frame's picture is needed
    const ProgramRun run = RunProgram(&blocksmoke::Run, options);

    ASSERT_EQ(run.frames.size(), c.frames);
    if (c.ends) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.final_frame.mode, platform::VideoMode::kText80x25);
    } else {
      EXPECT_FALSE(run.exit_code.has_value());
    }
    // Presented pictures: the start frame, one per step shown and, when the host stops the
    // run, the step drawn just before the stop.
    const bool started_steps = c.frames > kStartPause;
    const std::uint64_t steps_drawn = started_steps ? c.last_step + 1 + (c.ends ? 0 : 1) : 0;
    EXPECT_EQ(run.counts.video_block_writes, kPresentedBytes * (1 + steps_drawn));

    ExpectedPictures expected;
    if (started_steps) {
      for (std::uint64_t s = 0; s <= c.last_step; ++s)
        expected.Step(static_cast<std::uint16_t>(160 * s));
    }
    EXPECT_TRUE(expected.Shows(run.frames.back()));
  }
}

TEST(BlockSmokeProgram, RefusedMemoryEndsBeforeTheModeSetWithOneLineAndCodeEight) {
  struct Case {
    std::uint32_t kib;
    const char* refused;
  };
  // The program block and the work buffer with their control blocks need 105,584 bytes.
  const Case cases[] = {{39, "program block"}, {103, "work buffer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kib);
    ProgramRunOptions options;
    options.config.conventional_memory_kib = c.kib;
    const ProgramRun run = RunProgram(&blocksmoke::Run, options);
    EXPECT_EQ(run.exit_code, blocksmoke::kExitNotEnoughMemory);
    EXPECT_TRUE(run.console_err.starts_with("blocksmoke: not enough conventional memory: "))
        << run.console_err;
    EXPECT_NE(run.console_err.find(c.refused), std::string::npos) << run.console_err;
    EXPECT_EQ(std::count(run.console_err.begin(), run.console_err.end(), '\n'), 1);
    EXPECT_TRUE(run.console_out.empty());
    EXPECT_EQ(run.final_frame.mode, platform::VideoMode::kText80x25);
    EXPECT_EQ(run.counts.dac_writes, 0u);
    EXPECT_EQ(run.counts.video_block_writes, 0u);
    EXPECT_TRUE(run.frames.empty());
  }
}

TEST(BlockSmokeProgram, JustEnoughMemoryRuns) {
  ProgramRunOptions options;
  options.config.conventional_memory_kib = 104;
  options.keys = {{0, testing_support::kEscPress}};
  const ProgramRun run = RunProgram(&blocksmoke::Run, options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.frames.size(), kStartPause);
  EXPECT_TRUE(run.console_err.empty());
}

}  // namespace
