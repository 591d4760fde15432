// What the machine counts of each program's own blocks of main memory in chosen frames, against
// what the program's routines do to those blocks: each expected figure is worked out here by
// calling the routines on a machine of the test's own and comparing the bytes before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "host/inspector/inspector.h"
#include "tests/support/program_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};

std::uint64_t Differing(const Bytes& before, std::span<const std::uint8_t> after) {
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < before.size(); ++i) count += before[i] != after[i] ? 1u : 0u;
  return count;
}

testing_support::ProgramRun RunWatched(testing_support::ProgramEntry entry,
                                       std::uint64_t frames) {
  testing_support::ProgramRunOptions options;
  options.max_frames = frames;
  options.keep_first = 0;
  options.keep_last = 0;
  options.config.time_of_day_at_start = kNoon;
  options.config.watch_blocks = true;
  return testing_support::RunProgram(entry, options);
}

struct Expected {
  std::uint64_t frame;
  std::size_t block;
  platform::BlockCounts counts;
};

void ExpectCounts(const testing_support::ProgramRun& run, const std::vector<Expected>& table,
                  std::uint32_t blocks) {
  for (const Expected& row : table) {
    SCOPED_TRACE("frame " + std::to_string(row.frame) + ", block " + std::to_string(row.block));
    ASSERT_LT(row.frame, run.frames.size());
    const testing_support::RecordedFrame& frame = run.frames[row.frame];
    ASSERT_EQ(frame.block_count, blocks);
    EXPECT_EQ(frame.blocks[row.block], row.counts);
  }
}

TEST(BlockCounts, BlocksmokesWorkBufferFrameByFrame) {
  // The routines on a machine of the test's own, from DOS's zeros.
  platform::Machine machine;
  blocksmoke::BlockSmoke smoke(machine);
  smoke.AcquireWorkBuffer();
  const Bytes zeros(smoke.WorkBuffer.begin(), smoke.WorkBuffer.end());
  smoke.ClearWorkBuffer();
  smoke.DrawCellFrame(blocksmoke::kStartFramePosition);
  smoke.SmokePass();
  const Bytes start(smoke.WorkBuffer.begin(), smoke.WorkBuffer.end());
  std::vector<std::uint64_t> step_changes;
  Bytes before = start;
  for (std::uint16_t position = 0; position < 3 * blocksmoke::kPositionStep;
       position = static_cast<std::uint16_t>(position + blocksmoke::kPositionStep)) {
    smoke.DarkenWorkBuffer();
    smoke.DrawCellFrame(position);
    smoke.SmokePass();
    smoke.SmokePass();
    smoke.DrawLogo();
    step_changes.push_back(Differing(before, smoke.WorkBuffer));
    before.assign(smoke.WorkBuffer.begin(), smoke.WorkBuffer.end());
  }

  // Picture rows 1-198 go to the screen in one move a step.
  const platform::BlockCounts shown{.bytes_moved_out = 63'360,
                                    .moved_out_first = 320,
                                    .moved_out_end = 63'680};
  auto with_changes = [&](std::uint64_t changed) {
    platform::BlockCounts counts = shown;
    counts.bytes_changed = changed;
    return counts;
  };
  const std::uint64_t first_step = blocksmoke::kStartPauseRetraces;  // frame 144
  const testing_support::ProgramRun run = RunWatched(&blocksmoke::Run, first_step + 16);
  ExpectCounts(run,
               {
                   {0, 0, with_changes(Differing(zeros, start))},  // the still start frame
                   {1, 0, {}},                                     // the pause: nothing
                   {first_step - 1, 0, {}},
                   {first_step, 0, with_changes(step_changes[0])},
                   {first_step + 1, 0, {}},  // the step's other six retraces
                   {first_step + 7, 0, with_changes(step_changes[1])},
                   {first_step + 14, 0, with_changes(step_changes[2])},
               },
               1);
  EXPECT_GT(step_changes[0], 40'000u);  // darkening alone changes most of the picture
}

TEST(BlockCounts, CheerfiresCanvasesFrameByFrame) {
  platform::MachineConfig config;
  config.time_of_day_at_start = kNoon;
  platform::Machine machine(config);
  cheerfire::CheerFire fire(machine);
  fire.FireStartUp();
  // A heap block is handed over holding the heap's fill; FireStartUp clears only FireCanvas.
  const Bytes fill(cheerfire::kCanvasBytes, platform::kFreshHeapFill);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> changes;  // FireCanvas, DisplayCanvas
  Bytes fire_before = fill;
  Bytes display_before = fill;
  for (int frame = 0; frame < 20; ++frame) {
    fire.ComposeFrame();
    changes.emplace_back(Differing(fire_before, fire.FireCanvas),
                         Differing(display_before, fire.DisplayCanvas));
    fire_before.assign(fire.FireCanvas.begin(), fire.FireCanvas.end());
    display_before.assign(fire.DisplayCanvas.begin(), fire.DisplayCanvas.end());
  }

  // Each frame composes the next picture; the one before goes out in one move after the retrace.
  const platform::BlockCounts copied{.bytes_moved_out = 64'000,
                                     .moved_out_first = 0,
                                     .moved_out_end = 64'000};
  auto changed = [](std::uint64_t count, platform::BlockCounts counts = {}) {
    counts.bytes_changed = count;
    return counts;
  };
  const testing_support::ProgramRun run = RunWatched(&cheerfire::Run, 20);
  std::vector<Expected> table = {
      {0, 0, changed(changes[0].first)},
      {0, 1, changed(changes[0].second)},  // not yet shown: no move out
  };
  // Frame 9 stamps message 0 into the fire; frame 10 no longer overlays it.
  for (const std::uint64_t frame : {1u, 8u, 9u, 10u, 19u}) {
    table.push_back({frame, 0, changed(changes[frame].first)});
    table.push_back({frame, 1, changed(changes[frame].second, copied)});
  }
  ExpectCounts(run, table, 2);
}

TEST(BlockCounts, BannershowHasNoBlocksToCount) {
  const testing_support::ProgramRun run = RunWatched(&bannershow::Run, 200);
  for (const testing_support::RecordedFrame& frame : run.frames) {
    ASSERT_EQ(frame.block_count, 0u) << "frame " << frame.number;
  }
}

// The inspector's pinned bytes over a real run, a byte of the screen and one of the work
// buffer: each new value with the frame it was taken from and what the machine saw write it.
TEST(BlockCounts, ThePinnedBytesHistoryNamesWhatWroteEachValue) {
  class Feed : public platform::FrameSink {
   public:
    Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
      if (frame.number == 0) {
        screen.ShowFrame(frame);
        buffer.ShowFrame(frame);
        screen.ClickPixel({100, 100});
        buffer.ClickBlock(320 * 101 + 100);  // the byte shown at (100, 100)
      } else {
        screen.TakeFrame(frame);
        buffer.TakeFrame(frame);
      }
      return frame.number >= 151 ? Next::kStop : Next::kContinue;
    }
    host::Inspector screen, buffer;
  };
  Feed feed;
  platform::MachineConfig config;
  config.watch_blocks = true;
  platform::Machine machine(config, &feed);
  EXPECT_THROW(blocksmoke::Run(machine), platform::HostStop);
  for (const host::Inspector* inspector : {&feed.screen, &feed.buffer}) {
    const auto history = inspector->pinned_history();
    const auto frames = inspector->pinned_history_frames();
    const auto writers = inspector->pinned_history_writers();
    ASSERT_EQ(history.size(), host::kPinnedHistory);
    EXPECT_EQ(frames.back(), 151u);
    // Steps begin at frames 144 and 151: the byte is new there and nowhere between.
    int changes = 0;
    for (std::size_t i = 1; i < history.size(); ++i) {
      const bool step = frames[i] == 144 || frames[i] == 151;
      changes += history[i] != history[i - 1] ? 1 : 0;
      if (!step) {
        EXPECT_EQ(history[i], history[i - 1]) << "frame " << frames[i];
        continue;
      }
      EXPECT_EQ(std::string(writers[i]),
                inspector == &feed.screen ? "block move" : "program's stores")
          << "frame " << frames[i];
    }
    EXPECT_GE(changes, 1);
  }
  // What the screen shows at (100, 100) is the work buffer's byte a row below.
  EXPECT_EQ(feed.screen.pinned_history().back(), feed.buffer.pinned_history().back());
}

}  // namespace
