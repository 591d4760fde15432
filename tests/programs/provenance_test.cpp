// Where a pinned byte's value came from, against what the test finds for itself: its own runs
// cut at the operations around a filter give the buffers then, and each named input must be
// the byte at its offset at that moment, the formula must give the run's value, and the chain
// of moves must name the moves the test saw.
#include "host/inspector/provenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "host/inspector/smoke_pass_input.h"
#include "tests/support/program_run.h"

namespace {

using host::ByteRef;
using host::WriteLink;
using platform::OperationKind;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};
constexpr std::uint32_t kRow = 320;

host::RunInputs Inputs(const char* program, testing_support::ProgramEntry entry) {
  host::RunInputs inputs;
  inputs.program = program;
  inputs.entry = entry;
  inputs.config.time_of_day_at_start = kNoon;
  inputs.smoke_pass_input = &host::BlocksmokePassInput;
  return inputs;
}

testing_support::ProgramRunOptions Options(std::uint64_t frames) {
  testing_support::ProgramRunOptions options;
  options.max_frames = frames;
  options.keep_first = 1;
  options.keep_last = 0;
  options.config.time_of_day_at_start = kNoon;
  return options;
}

// What the test copies at one operation, and what it notes of every one before.
struct Seen {
  std::vector<std::uint8_t> video;
  std::vector<std::vector<std::uint8_t>> blocks;
  platform::RandomGenerator random;
  std::uint64_t key_reads = 0;
};

// The index of the block holding `byte` in Machine::blocks(), or -1.
int BlockOf(const std::uint8_t* byte, const platform::Machine& machine) {
  const auto blocks = machine.blocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto at = reinterpret_cast<std::uintptr_t>(byte);
    const auto first = reinterpret_cast<std::uintptr_t>(blocks[i].bytes.data());
    if (blocks[i].live && at >= first && at < first + blocks[i].bytes.size()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A whole run watched by the test itself: the moves out of each block and into video memory,
// every CPU store with the video reads since the last write, and the state at chosen operations.
class TestWatch final : public platform::OperationWatch {
 public:
  struct Move {
    std::uint64_t number;
    int from;  // block, -1 video
    int into;
  };
  struct Store {
    std::uint64_t number;
    std::uint16_t offset;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> reads;
  };

  explicit TestWatch(std::set<std::uint64_t> copy_at = {}) : copy_at_(std::move(copy_at)) {}

  bool Stop(const platform::Operation& op, const platform::Machine& machine) override {
    if (op.kind == OperationKind::kKeyRead) ++key_reads_;
    if (op.kind == OperationKind::kVideoRead) {
      reads_.emplace_back(op.video_offset, machine.video().memory()[op.video_offset]);
    }
    if (op.kind == OperationKind::kVideoWrite) {
      stores.push_back({op.number, op.video_offset, reads_});
      reads_.clear();
    }
    if (op.kind == OperationKind::kBlockMove) {
      const int from = op.source_memory ? BlockOf(op.source_memory, machine) : -1;
      const int into = op.target == platform::OperationTarget::kMainMemory
                           ? BlockOf(op.main_memory, machine)
                           : -1;
      moves.push_back({op.number, from, into});
      if (into < 0) reads_.clear();
    }
    if (copy_at_.count(op.number) != 0) {
      Seen& seen = at[op.number];
      seen.video.assign(machine.video().memory().begin(), machine.video().memory().end());
      for (const auto& block : machine.blocks()) seen.blocks.emplace_back(block.bytes.begin(), block.bytes.end());
      seen.random = machine.random();
      seen.key_reads = key_reads_;
    }
    return false;
  }

  // The last move out of block `from` at or before operation `until`.
  std::uint64_t LastMoveOut(int from, std::uint64_t until) const {
    std::uint64_t last = 0;
    for (const Move& move : moves) {
      if (move.number <= until && move.from == from) last = move.number;
    }
    return last;
  }

  std::vector<Move> moves;
  std::vector<Store> stores;
  std::map<std::uint64_t, Seen> at;

 private:
  std::set<std::uint64_t> copy_at_;
  std::uint64_t key_reads_ = 0;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> reads_;
};

// The operations ended at frame `frame`'s handover.
std::uint64_t OperationsAt(testing_support::ProgramEntry entry, std::uint64_t frame) {
  const auto run = testing_support::RunProgram(entry, Options(frame + 1));
  return run.frames.at(frame).operations;
}

// The whole run up to `frames`, watched, with copies at `copy_at`.
TestWatch Watched(testing_support::ProgramEntry entry, std::uint64_t frames,
                  std::set<std::uint64_t> copy_at = {}) {
  TestWatch watch(std::move(copy_at));
  auto options = Options(frames);
  options.before_run = [&](platform::Machine& m) { m.set_operation_watch(&watch, 1); };
  testing_support::RunProgram(entry, options);
  return watch;
}

struct FilterCase {
  const char* name;
  const char* program;
  testing_support::ProgramEntry entry;
  std::uint64_t frame;
  std::uint32_t offset;  // in the program's first block
  std::size_t terms;
};

const FilterCase kFilterCases[] = {
    {"fire cell inside", "cheerfire", &cheerfire::Run, 300, (2 * 70 + 1) * kRow + 2 * 100, 4},
    {"fire cell, column 0", "cheerfire", &cheerfire::Run, 300, (2 * 80) * kRow + 1, 1},
    {"fire cell, row 98", "cheerfire", &cheerfire::Run, 301, (2 * 98) * kRow + 2 * 37, 3},
    {"fire cell, column 159", "cheerfire", &cheerfire::Run, 300, (2 * 90) * kRow + 318, 4},
    // (8 x 33,000) mod 65,536 = 1,856: behind o, this pass's result.
    {"smoke, scattered tap behind", "blocksmoke", &blocksmoke::Run, 400, 33'000, 5},
    {"smoke, scattered tap ahead", "blocksmoke", &blocksmoke::Run, 400, 32'160, 5},
    {"smoke, start frame", "blocksmoke", &blocksmoke::Run, 100, 30'000, 5},
};

TEST(Provenance, FilterInputsAreTheBytesThereAndTheFormulaGivesTheValue) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    const host::RunInputs inputs = Inputs(c.program, c.entry);
    const std::uint64_t after = OperationsAt(c.entry, c.frame);
    const bool fire = std::string(c.program) == "cheerfire";

    // The frame's state is handed over during the retrace wait after operation `after`, which
    // changes no memory: the test's copy after that wait is the state shown. Its own cut: the
    // fire's stores lie just before that wait; the smoke's just before the last move out of the
    // work buffer.
    const TestWatch first = Watched(c.entry, c.frame + 1);
    const std::uint64_t pass_end = fire ? after + 1 : first.LastMoveOut(0, after);
    ASSERT_GT(pass_end, 1u);
    const TestWatch cut = Watched(c.entry, c.frame + 2, {pass_end - 1, after + 1});
    const Seen& before = cut.at.at(pass_end - 1);
    const std::vector<std::uint8_t>& shown = cut.at.at(after + 1).blocks.at(0);

    const host::Provenance story = host::ExplainByte(inputs, {0, c.offset}, after, true,
                                                     shown[c.offset], {fire ? "heap1" : "dos1"});
    ASSERT_FALSE(story.chain.empty());
    EXPECT_EQ(story.chain[0].value, shown[c.offset]);
    ASSERT_TRUE(story.filter.has_value());
    const host::FilterStory& f = *story.filter;
    EXPECT_EQ(f.after_operation, pass_end - 1);
    EXPECT_EQ(f.before_operation, pass_end);
    ASSERT_EQ(f.terms.size(), c.terms);
    EXPECT_EQ(f.shown, shown[c.offset]);

    if (fire) {
      // The canvas the filter reads: the state at the key test, with this frame's seeds in
      // pixel row 198, drawn from the generator as it stood then.
      std::vector<std::uint8_t> canvas = before.blocks.at(0);
      platform::RandomGenerator random = before.random;
      for (std::uint32_t x = 0; x < 160; ++x) {
        const std::uint8_t heat = random.Below(5) == 0 ? 255 : 0;
        canvas[198 * kRow + 2 * x] = canvas[198 * kRow + 2 * x + 1] = heat;
      }
      const std::uint32_t x = (c.offset % kRow) / 2, y = c.offset / kRow / 2;
      std::vector<std::uint32_t> offsets;
      if (x == 0) {
        offsets = {(2 * y + 4) * kRow};
      } else {
        offsets = {(2 * y + 2) * kRow + 2 * x - 2, (2 * y + 2) * kRow + 2 * x,
                   x == 159 ? (2 * y + 3) * kRow : (2 * y + 2) * kRow + 2 * x + 2};
        if (y + 2 < 100) offsets.push_back((2 * y + 4) * kRow + 2 * x);
      }
      unsigned sum = 0;
      for (std::size_t i = 0; i < f.terms.size(); ++i) {
        EXPECT_EQ(f.terms[i].at.offset, offsets[i]) << f.terms[i].name;
        EXPECT_EQ(f.terms[i].value, canvas[offsets[i]]) << f.terms[i].name;
        sum += canvas[offsets[i]];
      }
      EXPECT_EQ(f.result, sum / 4);
      EXPECT_EQ(f.result, shown[c.offset]) << "no stamp lies on these cells";
      if (y == 98) {
        // Row 98 reads this frame's seeds.
        EXPECT_EQ(f.terms[0].picture, "seed");
      }
      continue;
    }

    // The smoke: the picture the last pass reads, and the pass made again by the program's
    // own routine; its results must be the shown buffer wherever the logo is not.
    const bool start = before.key_reads == 0;
    std::vector<std::uint8_t> old_picture = host::BlocksmokePassInput(
        before.blocks.at(0),
        start ? std::nullopt
              : std::optional<std::uint16_t>((before.key_reads - 1) * 160 % 32'000));
    std::vector<std::uint8_t> result = old_picture;
    platform::Machine scratch;
    blocksmoke::BlockSmoke smoke(scratch);
    smoke.WorkBuffer = result;
    smoke.SmokePass();
    for (std::uint32_t o = 320; o < 150 * kRow; ++o) ASSERT_EQ(result[o], shown[o]) << o;

    const std::uint32_t o = c.offset;
    const auto s = static_cast<std::uint16_t>(8 * o);
    struct Expected {
      std::uint32_t offset;
      bool this_pass;
    };
    const Expected expected[] = {
        {o - 1, true}, {o + 9, false}, {o + 644, false}, {o - 3, true}, {s, s < o}};
    unsigned sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      const host::FilterTerm& term = f.terms[i];
      EXPECT_EQ(term.at.offset, expected[i].offset) << term.name;
      EXPECT_EQ(term.picture, expected[i].this_pass ? "this pass" : "old picture") << term.name;
      const std::vector<std::uint8_t>& from = expected[i].this_pass ? result : old_picture;
      EXPECT_EQ(term.value, from[expected[i].offset]) << term.name;
      sum += term.value;
    }
    EXPECT_EQ(f.sum, sum);
    EXPECT_EQ(f.result, std::min(sum / 4, 100u));
    EXPECT_EQ(f.result, shown[o]);
  }
}

TEST(Provenance, BannershowStoreNamesTheVideoReadsBeforeIt) {
  // A frame of the burns: every store there follows the reads it was made from.
  const auto plain = testing_support::RunProgram(&bannershow::Run, Options(700));
  std::uint64_t frame = 0;
  for (const auto& f : plain.frames) {
    if (f.number > 200 && f.counts.video_bytes_read > 0 && f.counts.video_bytes_written > 0 &&
        f.counts.block_bytes_moved == 0 && f.counts.dac_writes == 0) {
      frame = f.number;
      break;
    }
  }
  ASSERT_GT(frame, 0u);
  const std::uint64_t after = plain.frames.at(frame).operations;
  const TestWatch watch = Watched(&bannershow::Run, frame + 1, {after});
  // The last store before the state with reads before it, and the last store to its byte.
  const TestWatch::Store* chosen = nullptr;
  for (const auto& store : watch.stores) {
    if (store.number <= after && !store.reads.empty()) chosen = &store;
  }
  ASSERT_NE(chosen, nullptr);
  const TestWatch::Store* last = nullptr;
  for (const auto& store : watch.stores) {
    if (store.number <= after && store.offset == chosen->offset) last = &store;
  }

  const host::Provenance story =
      host::ExplainByte(Inputs("bannershow", &bannershow::Run), {-1, chosen->offset}, after,
                        false, std::nullopt, {});
  ASSERT_EQ(story.chain.size(), 1u);
  const WriteLink& link = story.chain[0];
  EXPECT_EQ(link.writer, WriteLink::Writer::kCpuStore);
  EXPECT_EQ(link.operation.number, last->number);
  EXPECT_EQ(link.reads_in_all, last->reads.size());
  const std::size_t kept = std::min(last->reads.size(), host::kMaxReadsKept);
  ASSERT_EQ(link.reads.size(), kept);
  for (std::size_t i = 0; i < kept; ++i) {
    EXPECT_EQ(link.reads[i], last->reads[last->reads.size() - kept + i]);
  }
  EXPECT_EQ(link.value, watch.at.at(after).video[chosen->offset]);
}

TEST(Provenance, CheerfireVideoPixelGoesBackThroughHeap2AndHeap1ToTheFireCell) {
  constexpr std::uint64_t kFrame = 3000;
  // Below the messages' row: no overlay on the display canvas here.
  constexpr std::uint32_t kOffset = 170 * kRow + 121;
  // The state after the copy to video memory: the handover's wait, then the move.
  const std::uint64_t after = OperationsAt(&cheerfire::Run, kFrame) + 2;
  const TestWatch watch = Watched(&cheerfire::Run, kFrame + 2, {after - 2, after});
  ASSERT_FALSE(watch.moves.empty());
  std::uint64_t into_video = 0;
  for (const auto& move : watch.moves) {
    if (move.number <= after && move.into < 0 && move.from == 1) into_video = move.number;
  }
  ASSERT_EQ(into_video, after);

  const host::Provenance story = host::ExplainByte(
      Inputs("cheerfire", &cheerfire::Run), {-1, kOffset}, after, false, std::nullopt,
      {"heap1", "heap2"});
  ASSERT_EQ(story.chain.size(), 3u);
  EXPECT_EQ(story.chain[0].writer, WriteLink::Writer::kBlockMove);
  EXPECT_EQ(story.chain[0].operation.number, into_video);
  EXPECT_EQ(story.chain[0].source, (ByteRef{1, kOffset}));
  // The display canvas: heap1 copied by the program's own stores before the wait.
  EXPECT_EQ(story.chain[1].writer, WriteLink::Writer::kProgramStores);
  EXPECT_EQ(story.chain[1].operation.number, after - 1);
  EXPECT_EQ(story.chain[1].source, (ByteRef{0, kOffset}));
  EXPECT_EQ(story.chain[2].at, (ByteRef{0, kOffset}));
  ASSERT_TRUE(story.filter.has_value());
  EXPECT_EQ(story.filter->before_operation, after - 1);
  EXPECT_EQ(story.filter->terms.size(), 4u);
  const std::uint8_t on_screen = watch.at.at(after).video[kOffset];
  EXPECT_EQ(story.chain[0].value, on_screen);
  EXPECT_EQ(story.chain[1].value, on_screen);
  EXPECT_EQ(story.chain[2].value, on_screen);
  EXPECT_EQ(watch.at.at(after).blocks.at(0)[kOffset], on_screen);
  EXPECT_EQ(story.filter->result, on_screen);
  // Its inputs, the bytes of the fire canvas at the key test before the wait.
  for (const host::FilterTerm& term : story.filter->terms) {
    EXPECT_EQ(term.value, watch.at.at(after - 2).blocks.at(0)[term.at.offset]) << term.name;
  }
  for (const std::string& line : story.lines) EXPECT_LE(line.size(), host::kProvenanceColumns) << line;
}

TEST(Provenance, BlocksmokeVideoPixelIsTheWorkBufferRowBelowAndItsSmoke) {
  constexpr std::uint64_t kFrame = 400;
  constexpr std::uint32_t kOffset = 100 * kRow + 160;
  const std::uint64_t after = OperationsAt(&blocksmoke::Run, kFrame);
  // Held during a wait: the state after it is the one shown.
  const TestWatch watch = Watched(&blocksmoke::Run, kFrame + 2, {after + 1});
  const std::uint64_t present = watch.LastMoveOut(0, after);
  const std::uint8_t on_screen = watch.at.at(after + 1).video[kOffset];
  const host::Provenance story = host::ExplainByte(
      Inputs("blocksmoke", &blocksmoke::Run), {-1, kOffset}, after, true, on_screen, {"dos1"});
  ASSERT_EQ(story.chain.size(), 2u);
  EXPECT_EQ(story.chain[0].writer, WriteLink::Writer::kBlockMove);
  EXPECT_EQ(story.chain[0].operation.number, present);
  // Picture row y + 1 shows as screen row y.
  EXPECT_EQ(story.chain[0].source, (ByteRef{0, kOffset + kRow}));
  ASSERT_TRUE(story.filter.has_value());
  EXPECT_EQ(story.filter->before_operation, present);
  EXPECT_EQ(story.filter->result, on_screen);
  EXPECT_EQ(story.chain[1].value, on_screen);
}

}  // namespace
