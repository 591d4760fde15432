// What each program does in chosen frames, as the machine counts it, against what the program's
// code does there: every number below is worked out from the programs' routines and the cost
// table, not taken from a run.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "tests/support/dac_entry_print.h"
#include "tests/support/program_run.h"

namespace {

using platform::EventKind;
using platform::Tick;
using testing_support::RecordedFrame;

const platform::CostTable kCost = platform::CostTable::Default();
constexpr std::uint64_t kAny = std::numeric_limits<std::uint64_t>::max();
// Status reads that are the polls of the frame's retrace waits: one a read's cost of waiting,
// give or take the poll that spans each retrace.
constexpr std::uint64_t kPolls = kAny - 1;

constexpr std::uint64_t kSmokeEscFrame = 200;  // Esc goes down here and stays down
constexpr std::uint64_t kFireEscFrame = 150;   // Esc pressed here, let go at the next frame
constexpr std::uint8_t kFieldEntry = bannershow::kBannerFieldColour;  // 143
constexpr std::uint8_t kCrossEntry = bannershow::kBannerCrossColour;  // 70

enum class Program { kBlocksmoke, kCheerfire, kBannershow };
// Where a row's frame numbers count from: the run's first frame, the first frame of
// bannershow's colour morph (the first whose entry 143 shows the morph's first colour), or the
// last picture of the run (number 0 only).
enum class From { kStart, kMorph, kLastPicture };

struct Counts {
  std::uint64_t video_bytes_read, video_bytes_written, block_bytes_moved, dac_writes, dac_reads,
      keyboard_reads, status_reads, waits, dac_entries;
  Tick work;
};

struct Row {
  const char* what;
  Program program;
  From from;
  std::uint64_t first, last, every;  // frames first, first + every, ... up to last
  Counts counts;
};

// The three runs, each once.
const testing_support::ProgramRun& RunOf(Program program) {
  static std::map<Program, testing_support::ProgramRun> runs;
  if (const auto found = runs.find(program); found != runs.end()) return found->second;
  testing_support::ProgramRunOptions options;
  options.keep_first = 1;  // pictures are not looked at
  options.keep_last = 0;
  options.keep_runs = true;
  switch (program) {
    case Program::kBlocksmoke:
      options.keys = {{kSmokeEscFrame, testing_support::kEscPress}};
      return runs[program] = testing_support::RunProgram(&blocksmoke::Run, options);
    case Program::kCheerfire:
      options.keys = {{kFireEscFrame, testing_support::kEscPress},
                      {kFireEscFrame + 1, testing_support::kEscRelease}};
      return runs[program] = testing_support::RunProgram(&cheerfire::Run, options);
    case Program::kBannershow:
      options.max_frames = 1100;  // it waits at its closing line from about 14.2 s (frame 995)
      return runs[program] = testing_support::RunProgram(&bannershow::Run, options);
  }
  return runs[program];
}

std::uint64_t MorphStart(const testing_support::ProgramRun& run) {
  for (const RecordedFrame& frame : run.frames) {
    const platform::DacEntry field = frame.palette[kFieldEntry];
    if (field.red == 62 && field.green == 0 && field.blue == 1) return frame.number;
  }
  ADD_FAILURE() << "the colour morph never began";
  return 0;
}

void ExpectCounts(const RecordedFrame& frame, const Counts& want) {
  const platform::FrameCounts& got = frame.counts;
  const auto expect = [](std::uint64_t actual, std::uint64_t wanted, const char* name) {
    if (wanted != kAny) {
      EXPECT_EQ(actual, wanted) << name;
    }
  };
  expect(got.video_bytes_read, want.video_bytes_read, "video bytes read");
  expect(got.video_bytes_written, want.video_bytes_written, "video bytes written");
  expect(got.block_bytes_moved, want.block_bytes_moved, "block bytes moved");
  expect(got.dac_writes, want.dac_writes, "DAC writes");
  expect(got.dac_reads, want.dac_reads, "DAC reads");
  expect(got.keyboard_reads, want.keyboard_reads, "keyboard reads");
  expect(got.waits, want.waits, "waits");
  int entries = 0;
  for (const std::uint64_t bits : frame.dac_written) entries += std::popcount(bits);
  expect(static_cast<std::uint64_t>(entries), want.dac_entries, "DAC entries written");
  EXPECT_EQ(frame.work_ticks, want.work) << "work";
  if (want.status_reads == kPolls) {
    const Tick polled = got.status_reads * kCost.port_read;
    EXPECT_LT(polled > frame.wait_ticks ? polled - frame.wait_ticks : frame.wait_ticks - polled,
              2 * kCost.port_read)
        << got.status_reads << " status reads for " << frame.wait_ticks << " ticks waited";
  } else {
    expect(got.status_reads, want.status_reads, "status reads");
  }
}

TEST(ProgramFrameCounts, ChosenFramesHoldWhatTheProgramsDoInThem) {
  const Tick dac = kCost.dac_access;
  const Tick port = kCost.port_read;
  const Tick block = kCost.video_block_write;
  constexpr std::uint64_t kShownBytes = 198 * 320;  // blocksmoke shows rows 1-198
  // bannershow's frame 0: 17 DAC writes, then the banner scrolls in at full speed; a step is 42
  // moves of a 90-byte band row (read and written) and a new row of 90 pixels. Three whole
  // steps fit, and the first 16 moves of the fourth begin before the retrace.
  const Tick move = 90 * (kCost.video_read + block);
  const Tick scroll_step = 42 * move + 90 * kCost.video_write;
  const std::uint64_t moves_begun =
      3 * 42 + (platform::kTicksPerFrame - 17 * dac - 3 * scroll_step + move - 1) / move;
  ASSERT_EQ(moves_begun, 3u * 42 + 16);

  // clang-format off
  const Row rows[] = {
      {"blocksmoke start-up: the smoke ramp (255 entries, the logo's four twice) and the start "
       "frame's copy",
       Program::kBlocksmoke, From::kStart, 0, 0, 1,
       {0, 0, kShownBytes, 259, 0, 0, kPolls, 1, 255, 259 * dac + kShownBytes * block}},
      {"blocksmoke's start pause: one wait a frame and nothing else", Program::kBlocksmoke,
       From::kStart, 1, 143, 1, {0, 0, 0, 0, 0, 0, kPolls, 1, 0, 0}},
      {"a blocksmoke step: the key test's one read, the picture's copy and the first of 7 waits",
       Program::kBlocksmoke, From::kStart, 144, kSmokeEscFrame, 7,
       {0, 0, kShownBytes, 0, 0, 1, kPolls, 1, 0, port + kShownBytes * block}},
      {"between blocksmoke's steps: the step's other waits, Esc held or not", Program::kBlocksmoke,
       From::kStart, 145, 150, 1, {0, 0, 0, 0, 0, 0, kPolls, 1, 0, 0}},
      {"between blocksmoke's steps, Esc down since frame 200", Program::kBlocksmoke, From::kStart,
       201, 206, 1, {0, 0, 0, 0, 0, 0, kPolls, 1, 0, 0}},
      {"blocksmoke's last picture: Esc found at the next step's test", Program::kBlocksmoke,
       From::kLastPicture, 0, 0, 1, {0, 0, 0, 0, 0, 1, kPolls, 0, 0, port}},

      {"cheerfire start-up: the fire palette's 256 entries, then the first wait",
       Program::kCheerfire, From::kStart, 0, 0, 1, {0, 0, 0, 256, 0, 0, kPolls, 1, 256, 256 * dac}},
      {"a cheerfire frame: one copy of the whole canvas and the key test's two reads",
       Program::kCheerfire, From::kStart, 1, kFireEscFrame, 1,
       {0, 0, 64'000, 0, 0, 2, kPolls, 1, 0, 64'000 * block + 2 * port}},
      {"cheerfire's last frame of fire: Esc at the key test's first read", Program::kCheerfire,
       From::kStart, kFireEscFrame + 1, kFireEscFrame + 1, 1,
       {0, 0, 64'000, 0, 0, 1, kPolls, 1, 0, 64'000 * block + port}},
      {"cheerfire's 64 brightening passes: every entry read and written once a frame",
       Program::kCheerfire, From::kStart, kFireEscFrame + 2, kFireEscFrame + 65, 1,
       {0, 0, 0, 256, 256, 0, kPolls, 1, 256, 512 * dac}},
      {"cheerfire's darkening passes: every entry written once a frame", Program::kCheerfire,
       From::kStart, kFireEscFrame + 66, kFireEscFrame + 128, 1,
       {0, 0, 0, 256, 0, 0, kPolls, 1, 256, 256 * dac}},
      {"cheerfire's last picture: the 64th darkening pass, after the last wait",
       Program::kCheerfire, From::kLastPicture, 0, 0, 1,
       {0, 0, 0, 256, 0, 0, kPolls, 0, 256, 256 * dac}},

      {"bannershow's frame 0: the blue ramp, the banner's two colours, the scroll at full speed",
       Program::kBannershow, From::kStart, 0, 0, 1,
       {moves_begun * 90, 3 * 90, moves_begun * 90, 17, 0, 0, 0, 0, 17,
        platform::kTicksPerFrame}},
      // How many of a step's 55 waits begin before the retrace and how many after it turns with
      // the phase of the polls; the steps' waits are counted below.
      {"bannershow's colour morph: the cross's entry of one step and the field's of the next",
       Program::kBannershow, From::kMorph, 1, 20, 1, {0, 0, 0, 2, 0, 0, kPolls, kAny, 2, 2 * dac}},
      {"bannershow's closing line: the whole frame waiting for a key, no poll",
       Program::kBannershow, From::kStart, 1060, 1099, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const testing_support::ProgramRun& run = RunOf(row.program);
    std::uint64_t base = 0;
    if (row.from == From::kMorph) base = MorphStart(run);
    for (std::uint64_t n = base + row.first; n <= base + row.last; n += row.every) {
      SCOPED_TRACE("frame " + std::to_string(n));
      if (row.from == From::kLastPicture) {
        ExpectCounts(run.final_frame, row.counts);
        break;
      }
      ASSERT_LT(n, run.frames.size());
      ExpectCounts(run.frames[n], row.counts);
      if (row.from == From::kMorph) {
        EXPECT_TRUE(run.frames[n].DacWritten(kFieldEntry));
        EXPECT_TRUE(run.frames[n].DacWritten(kCrossEntry));
      }
    }
  }
  // Esc down from frame 200 is seen at the first step's test after it, 144 + 7 x 9; Esc at
  // frame 150 ends cheerfire after 128 fade passes, the last in the last picture.
  EXPECT_EQ(RunOf(Program::kBlocksmoke).final_frame.number, 207u);
  EXPECT_EQ(RunOf(Program::kCheerfire).final_frame.number, kFireEscFrame + 129);
}

// The morph's timeline, its frames' runs joined: the field's entry of step 1, then for each of
// the 63 steps its 55 waits and the cross's entry (with the next step's field entry beside it),
// and nothing else until the squeeze's pixel stores.
TEST(ProgramFrameCounts, EachStepOfTheColourMorphWaitsFiftyFiveTimesBetweenItsTwoEntries) {
  const testing_support::ProgramRun& run = RunOf(Program::kBannershow);
  const std::uint64_t start = MorphStart(run);
  std::vector<platform::EventRun> joined;
  for (std::uint64_t n = start; n < run.frames.size() && n < start + 80; ++n) {
    ASSERT_FALSE(run.frames[n].capped) << n;
    for (const platform::EventRun& r : run.frames[n].run_list) {
      if (!joined.empty() && joined.back().kind == r.kind) {
        joined.back().count += r.count;
      } else {
        joined.push_back(r);
      }
    }
  }
  std::size_t at = 0;
  while (at < joined.size() && joined[at].kind != EventKind::kDacWrite) ++at;
  std::vector<std::uint32_t> dac_runs, wait_runs;
  for (; at < joined.size() && joined[at].kind != EventKind::kVideoWrite; ++at) {
    (joined[at].kind == EventKind::kDacWrite ? dac_runs : wait_runs).push_back(joined[at].count);
  }
  std::vector<std::uint32_t> expected_dac(64, 2);
  expected_dac.front() = 1;
  expected_dac.back() = 1;
  EXPECT_EQ(dac_runs, expected_dac);
  EXPECT_EQ(wait_runs, std::vector<std::uint32_t>(63, 55));
}

}  // namespace
