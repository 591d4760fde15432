// Where each run of a frame's events acted, against what the programs' code does there: a
// move's source and destination, a run of stores' bounds, the DAC entries set, a wait's polls;
// and, over whole runs, every byte that changed on the screen and every colour register set
// lying inside a run that says it wrote there.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "tests/support/program_run.h"

namespace {

using platform::EventKind;
using platform::EventRun;
using platform::RunRange;
using testing_support::ProgramRun;
using testing_support::RecordedFrame;

constexpr std::int16_t kVideo = RunRange::kVideoMemory;
constexpr std::int16_t kNone = RunRange::kNoMemory;
constexpr std::int16_t kDos1 = 0, kHeap2 = 1;  // their places in the machine's list

RunRange Range(std::int16_t memory, std::uint32_t first, std::uint32_t last) {
  RunRange range{memory};
  range.Widen(first, last);
  return range;
}

ProgramRun Run(testing_support::ProgramEntry entry, std::uint64_t frames) {
  testing_support::ProgramRunOptions options;
  options.max_frames = frames;
  options.keep_runs = true;
  options.config.watch_blocks = true;
  options.config.time_of_day_at_start = {12, 0, 0, 0};
  return testing_support::RunProgram(entry, options);
}

const ProgramRun& Smoke() {
  static const ProgramRun run = Run(&blocksmoke::Run, 400);
  return run;
}
const ProgramRun& Fire() {
  static const ProgramRun run = Run(&cheerfire::Run, 300);
  return run;
}
const ProgramRun& Banner() {
  static const ProgramRun run = Run(&bannershow::Run, 1000);
  return run;
}

// The nth run of `kind` in the first frame from `from` on that has one.
std::optional<EventRun> NthRun(const ProgramRun& run, std::uint64_t from, EventKind kind,
                               std::size_t nth, std::uint64_t* frame_found) {
  for (const RecordedFrame& frame : run.frames) {
    if (frame.number < from) continue;
    std::size_t seen = 0;
    for (const EventRun& r : frame.run_list) {
      if (r.kind != kind || seen++ != nth) continue;
      *frame_found = frame.number;
      return r;
    }
  }
  return std::nullopt;
}

constexpr std::uint32_t kRow = 320;
constexpr std::uint32_t kBandLeft = 110;  // bannershow's banner columns 110-199
constexpr std::uint32_t kMorphFrame = 540;

TEST(RunPlaces, AChosenRunOfEachKindSaysWhereItActed) {
  struct Case {
    const char* what;
    const ProgramRun& (*run)();
    std::uint64_t from;  // the first frame from here with such a run
    EventKind kind;
    std::size_t nth;
    std::uint32_t count;
    RunRange source, target;
    std::optional<std::uint32_t> reads;  // polls of a wait, bytes read by a video run
  };
  const Case cases[] = {
      {"cheerfire shows the display canvas: its 64,000 bytes at offset 0", &Fire, 200,
       EventKind::kBlockMove, 0, 64'000, Range(kHeap2, 0, 63'999), Range(kVideo, 0, 63'999),
       std::nullopt},
      {"cheerfire's key test reads port 60h twice", &Fire, 200, EventKind::kKeyRead, 0, 2, {}, {},
       std::nullopt},
      {"blocksmoke shows its work buffer's rows 1-198 as screen rows 0-197", &Smoke, 150,
       EventKind::kBlockMove, 0, 198 * kRow, Range(kDos1, kRow, 199 * kRow - 1),
       Range(kVideo, 0, 198 * kRow - 1), std::nullopt},
      {"bannershow's scroll moves band rows 158-199 up a row", &Banner, 0, EventKind::kBlockMove,
       0, 42 * 90, Range(kVideo, 158 * kRow + kBandLeft, 199 * kRow + kBandLeft + 89),
       Range(kVideo, 157 * kRow + kBandLeft, 198 * kRow + kBandLeft + 89), std::nullopt},
      {"... and stores the banner's next row into screen row 199", &Banner, 0,
       EventKind::kVideoWrite, 0, 90, RunRange{kVideo},  // and reads none
       Range(kVideo, 199 * kRow + kBandLeft, 199 * kRow + kBandLeft + 89), 0u},
      {"the morph sets the cross's entry (70) and the field's (143) together", &Banner,
       kMorphFrame, EventKind::kDacWrite, 0, 2, {}, Range(kNone, 70, 143), std::nullopt},
      {"the morph's first waits return at once within the retrace: a poll each", &Banner,
       kMorphFrame, EventKind::kWait, 0, 7, {}, {}, 7u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t frame = 0;
    const std::optional<EventRun> run = NthRun(c.run(), c.from, c.kind, c.nth, &frame);
    ASSERT_TRUE(run.has_value());
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(run->count, c.count);
    EXPECT_EQ(run->source, c.source);
    EXPECT_EQ(run->target, c.target);
    if (c.reads) {
      EXPECT_EQ(run->reads, *c.reads);
    }
  }
}

// The morph's 55 waits a step: quick ones within the retrace, a run of them on each side of the
// DAC writes, and the one that waits for the next retrace alone in its run; their polls are the
// frame's status reads.
TEST(RunPlaces, TheMorphsWaitsThatWaitStandApartFromTheQuickOnes) {
  for (std::uint64_t number = kMorphFrame; number < kMorphFrame + 10; ++number) {
    const RecordedFrame& frame = Banner().frames.at(number);
    SCOPED_TRACE("frame " + std::to_string(number));
    std::uint64_t waits = 0, polls = 0, waited = 0;
    for (const EventRun& run : frame.run_list) {
      if (run.kind != EventKind::kWait) continue;
      waits += run.count;
      polls += run.reads;
      if (run.reads > run.count) {
        ++waited;
        EXPECT_EQ(run.count, 1u) << "a wait that waited shares its run";
      }
    }
    EXPECT_EQ(waits, frame.counts.waits);
    EXPECT_EQ(polls, frame.counts.status_reads);
    EXPECT_EQ(waited, 1u);
  }
}

bool Within(const RunRange& range, std::uint32_t offset) {
  return !range.empty() && offset >= range.first && offset <= range.last;
}

// Over whole runs: each byte of the picture that changed from one frame to the next lies in a
// run of that frame that stored or moved into video memory there, each colour register set in
// a DAC run's entries, and each block's bytes moved in within the moves into it.
TEST(RunPlaces, EveryChangeOfAFrameLiesInARunThatWroteThere) {
  for (const ProgramRun* run : {&Smoke(), &Fire(), &Banner()}) {
    for (std::size_t k = 1; k < run->frames.size(); ++k) {
      const RecordedFrame& before = run->frames[k - 1];
      const RecordedFrame& frame = run->frames[k];
      SCOPED_TRACE("frame " + std::to_string(frame.number));
      ASSERT_FALSE(frame.capped);
      std::vector<RunRange> video, dac;
      std::vector<std::vector<RunRange>> blocks(frame.block_count);
      for (const EventRun& r : frame.run_list) {
        if (r.kind == EventKind::kDacWrite) dac.push_back(r.target);
        if (r.kind != EventKind::kVideoWrite && r.kind != EventKind::kBlockMove) continue;
        if (r.target.memory == kVideo) video.push_back(r.target);
        if (r.target.memory >= 0 && static_cast<std::size_t>(r.target.memory) < blocks.size()) {
          blocks[static_cast<std::size_t>(r.target.memory)].push_back(r.target);
        }
      }
      int misses = 0;
      for (std::uint32_t i = 0; i < 65'536 && misses < 3; ++i) {
        if (before.video[i] == frame.video[i]) continue;
        bool inside = false;
        for (const RunRange& range : video) inside = inside || Within(range, i);
        if (!inside) {
          ADD_FAILURE() << "byte " << i << " changed outside every run's stores and moves";
          ++misses;
        }
      }
      for (int entry = 0; entry < 256; ++entry) {
        if (!frame.DacWritten(static_cast<std::uint8_t>(entry))) continue;
        bool inside = false;
        for (const RunRange& range : dac) {
          inside = inside || Within(range, static_cast<std::uint32_t>(entry));
        }
        EXPECT_TRUE(inside) << "entry " << entry << " set outside every DAC run";
      }
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        const platform::BlockCounts& counts = frame.blocks[b];
        if (counts.moved_in_end == 0) continue;
        bool first = false, last = false;
        for (const RunRange& range : blocks[b]) {
          first = first || Within(range, counts.moved_in_first);
          last = last || Within(range, counts.moved_in_end - 1);
        }
        EXPECT_TRUE(first && last) << "block " << b << "'s moves in lie outside its move runs";
      }
    }
  }
}

}  // namespace
