// Steps finer than a frame: a run stopped by the host's step at the next operation, or at the
// next one of a chosen kind, lands on the operation a full run of the same inputs has there,
// and leaves the machine byte for byte as that run had it just after that operation.
#include "host/inspector/operation_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "tests/support/program_run.h"

namespace {

using host::StepGoal;
using Kind = StepGoal::Kind;
using platform::OperationKind;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};

// The state the test copies for itself, from a run it does not stop.
struct Snapshot {
  std::uint64_t operation = 0;
  OperationKind kind = OperationKind::kRetraceWait;
  std::vector<std::uint8_t> video;
  platform::Palette palette{};
  std::vector<std::vector<std::uint8_t>> blocks;
};

// The index in Machine::blocks() of the block that holds `byte`, or -1.
int BlockOf(const std::uint8_t* byte, const platform::Machine& machine) {
  const auto blocks = machine.blocks();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto at = reinterpret_cast<std::uintptr_t>(byte);
    const auto first = reinterpret_cast<std::uintptr_t>(blocks[i].bytes.data());
    if (at >= first && at < first + blocks[i].bytes.size()) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::uint8_t> ByteAt(const platform::Machine& machine, int buffer,
                                   std::uint32_t offset) {
  if (buffer < 0) return machine.video().memory().at(offset);
  const auto blocks = machine.blocks();
  if (static_cast<std::size_t>(buffer) >= blocks.size()) return std::nullopt;
  return blocks[static_cast<std::size_t>(buffer)].bytes[offset];
}

// Watches every operation of a whole run, finds the first after `after` that the test's own
// reading of the goal accepts, copies the state there and lets the run go on.
class Finder final : public platform::OperationWatch {
 public:
  Finder(StepGoal goal, std::uint64_t after) : goal_(goal), after_(after) {}

  bool Stop(const platform::Operation& op, const platform::Machine& machine) override {
    if (found_) return false;
    if (op.number == after_) before_ = ByteAt(machine, goal_.buffer, goal_.offset);
    if (op.number <= after_) return false;
    if (!Accepts(op, machine)) return false;
    found_ = Snapshot{op.number, op.kind, {}, machine.video().palette(), {}};
    found_->video.assign(machine.video().memory().begin(), machine.video().memory().end());
    for (const auto& block : machine.blocks()) {
      found_->blocks.emplace_back(block.bytes.begin(), block.bytes.end());
    }
    return false;
  }

  const std::optional<Snapshot>& found() const { return found_; }

 private:
  bool Accepts(const platform::Operation& op, const platform::Machine& machine) const {
    switch (goal_.kind) {
      case Kind::kNextOperation:
        return op.number == after_ + 1;
      case Kind::kNextRetraceWait:
        return op.kind == OperationKind::kRetraceWait;
      case Kind::kNextDacWrite:
        return op.kind == OperationKind::kDacWrite;
      case Kind::kNextKeyRead:
        return op.kind == OperationKind::kKeyRead || op.kind == OperationKind::kKeyWait;
      case Kind::kNextBlockMoveInto:
        if (op.kind != OperationKind::kBlockMove) return false;
        return goal_.buffer < 0 ? op.target == platform::OperationTarget::kVideoMemory
                                : op.target == platform::OperationTarget::kMainMemory &&
                                      BlockOf(op.main_memory, machine) == goal_.buffer;
      case Kind::kNextPinnedChange:
        return ByteAt(machine, goal_.buffer, goal_.offset) != before_;
    }
    return false;
  }

  StepGoal goal_;
  std::uint64_t after_;
  std::optional<std::uint8_t> before_;
  std::optional<Snapshot> found_;
};

// The step starts before the program's first operation.
constexpr std::uint64_t kFromStart = ~std::uint64_t{0};

struct Case {
  const char* name;
  testing_support::ProgramEntry entry;
  std::uint64_t from_frame;  // the step starts at this frame's handover
  StepGoal goal;
  OperationKind lands_on;
};

const Case kCases[] = {
    {"blocksmoke next operation", &blocksmoke::Run, 40, {Kind::kNextOperation},
     OperationKind::kRetraceWait},
    {"blocksmoke move into video", &blocksmoke::Run, 40, {Kind::kNextBlockMoveInto, -1},
     OperationKind::kBlockMove},
    {"blocksmoke work buffer pixel", &blocksmoke::Run, 40,
     {Kind::kNextPinnedChange, 0, 320 * 100 + 160}, OperationKind::kBlockMove},
    {"blocksmoke retrace wait", &blocksmoke::Run, 40, {Kind::kNextRetraceWait},
     OperationKind::kRetraceWait},
    {"cheerfire key read", &cheerfire::Run, 30, {Kind::kNextKeyRead}, OperationKind::kKeyRead},
    {"cheerfire move into video", &cheerfire::Run, 30, {Kind::kNextBlockMoveInto, -1},
     OperationKind::kBlockMove},
    {"cheerfire fire cell", &cheerfire::Run, 30, {Kind::kNextPinnedChange, 0, 320 * 150 + 100},
     OperationKind::kRetraceWait},
    {"cheerfire DAC write", &cheerfire::Run, kFromStart, {Kind::kNextDacWrite}, OperationKind::kDacWrite},
    {"bannershow DAC write", &bannershow::Run, 100, {Kind::kNextDacWrite},
     OperationKind::kDacWrite},
    {"bannershow screen pixel", &bannershow::Run, 100,
     {Kind::kNextPinnedChange, -1, 320 * 100 + 160}, OperationKind::kVideoWrite},
    {"bannershow next operation", &bannershow::Run, 100, {Kind::kNextOperation},
     OperationKind::kRetraceWait},
};

testing_support::ProgramRunOptions Options(std::uint64_t frames) {
  testing_support::ProgramRunOptions options;
  options.max_frames = frames;
  options.keep_first = 1;
  options.keep_last = 0;  // no pictures at the handovers: the state after the cut is compared
  options.config.time_of_day_at_start = kNoon;
  options.config.watch_blocks = true;
  return options;
}

TEST(OperationSteps, LandOnTheOperationAFullRunHasThereByteForByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Where the step starts: the operations ended at the frame's handover.
    std::uint64_t after = 0;
    if (c.from_frame != kFromStart) {
      const auto plain = testing_support::RunProgram(c.entry, Options(c.from_frame + 1));
      ASSERT_GT(plain.frames.size(), c.from_frame);
      after = plain.frames[c.from_frame].operations;
      ASSERT_GT(after, 0u);
    }
    const std::uint64_t frames = (c.from_frame == kFromStart ? 0 : c.from_frame) + 2000;

    // The test's own search over a full run that is never stopped.
    Finder finder(c.goal, after);
    auto full = Options(frames);
    full.before_run = [&](platform::Machine& m) { m.set_operation_watch(&finder, 1); };
    testing_support::RunProgram(c.entry, full);
    ASSERT_TRUE(finder.found().has_value());
    const Snapshot& expected = *finder.found();
    EXPECT_EQ(expected.kind, c.lands_on);

    // The host's step: a fresh run cut after the operation it seeks.
    host::StepWatch step(c.goal, after);
    auto cut = Options(frames);
    cut.before_run = [&](platform::Machine& m) { step.Arm(m); };
    const auto stopped = testing_support::RunProgram(c.entry, cut);
    ASSERT_TRUE(stopped.stopped_at.has_value());
    EXPECT_TRUE(step.found());
    EXPECT_EQ(*stopped.stopped_at, expected.operation);
    EXPECT_EQ(stopped.operations, expected.operation);
    ASSERT_TRUE(step.stopped_at().has_value());
    EXPECT_EQ(step.stopped_at()->kind, expected.kind);
    EXPECT_TRUE(stopped.final_frame.video == expected.video) << "video memory differs";
    EXPECT_TRUE(stopped.final_frame.palette == expected.palette) << "palette differs";
    EXPECT_TRUE(stopped.final_blocks == expected.blocks) << "the program's blocks differ";
  }
}

}  // namespace
