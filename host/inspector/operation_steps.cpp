/*
 * Carries out a step by watching a fresh run of the machine until a StepGoal is met.
 * StepWatch::Arm has to come before the run: it notes the pinned byte's value and registers the
 * watch. After that, Stop gets the operations, asks Meets about those past the starting one, and
 * keeps the one it ends on. The naming functions turn goals and operations into words, and
 * CopyState takes the machine's state out of it.
 */
#include "host/inspector/operation_steps.h"

namespace host {

namespace {

using platform::OperationKind;

// A negative index means video memory here, so the -2 of BlockHolding must be dealt with before
// this is called, as DescribeOperation does. An index past the block list still gets a name, such
// as "block 7".
std::string BufferName(int buffer, const platform::Machine& machine) {
  if (buffer < 0) return "video memory";
  const auto blocks = machine.blocks();
  if (static_cast<std::size_t>(buffer) >= blocks.size()) return "block " + std::to_string(buffer);
  return platform::BlockName(blocks[static_cast<std::size_t>(buffer)]);
}

// The block of main memory that holds `byte`: its index in Machine::blocks(), or -2.
int BlockHolding(const std::uint8_t* byte, const platform::Machine& machine) {
  const auto spot = platform::FindBlockHolding(machine.blocks(), byte);
  return spot ? static_cast<int>(spot->index) : -2;
}

}  // namespace

std::string StepGoalName(StepGoal::Kind kind) {
  switch (kind) {
    case StepGoal::Kind::kNextOperation:
      return "operation";
    case StepGoal::Kind::kNextRetraceWait:
      return "retrace wait";
    case StepGoal::Kind::kNextDacWrite:
      return "DAC write";
    case StepGoal::Kind::kNextKeyRead:
      return "key read";
    case StepGoal::Kind::kNextBlockMoveInto:
      return "block move";
    case StepGoal::Kind::kNextPinnedChange:
      return "pinned change";
  }
  return "operation";
}

std::string DescribeOperation(const platform::Operation& operation,
                              const platform::Machine& machine) {
  switch (operation.kind) {
    case OperationKind::kRetraceWait:
      return "retrace wait";
    case OperationKind::kKeyWait:
      return "key wait";
    case OperationKind::kDacWrite:
      // For a DAC write `count` carries the entry's number, not an amount.
      return "DAC write of entry " + std::to_string(operation.count);
    case OperationKind::kDacRead:
      return "DAC read";
    case OperationKind::kKeyRead:
      return "key read";
    case OperationKind::kVideoRead:
      return "video read";
    case OperationKind::kVideoWrite:
      return "store at " + std::to_string(operation.video_offset);
    case OperationKind::kBlockMove: {
      // Three outcomes share one int: -1 for video memory, 0 and up for one of the program's
      // blocks, -2 for main memory outside them.
      const int into = operation.target == platform::OperationTarget::kVideoMemory
                           ? -1
                           : BlockHolding(operation.main_memory, machine);
      return "move of " + std::to_string(operation.count) + " into " +
             (into == -2 ? std::string("main memory") : BufferName(into, machine));
    }
  }
  return "operation";
}

// Gives no value when the offset lies past the buffer, or the block isn't in the list or isn't
// live. Having no value takes part in the comparison in Meets: a pinned block that goes from live
// to not live counts as a change.
std::optional<std::uint8_t> StepWatch::PinnedByte(const platform::Machine& machine) const {
  if (goal_.buffer < 0) {
    if (goal_.offset >= platform::kVideoMemorySize) return std::nullopt;
    return machine.video().memory()[goal_.offset];
  }
  const auto blocks = machine.blocks();
  const auto index = static_cast<std::size_t>(goal_.buffer);
  if (index >= blocks.size() || !blocks[index].live || goal_.offset >= blocks[index].bytes.size()) {
    return std::nullopt;
  }
  return blocks[index].bytes[goal_.offset];
}

void StepWatch::Arm(platform::Machine& machine) {
  pinned_before_ = PinnedByte(machine);
  stopped_at_.reset();
  found_ = false;
  // All ones stands for "no limit yet"; Stop sets the real one at the first operation past the
  // start, because only then is the starting frame known.
  give_up_after_frame_ = ~std::uint64_t{0};
  // The pinned byte is compared from the state the step starts at: the watch sees that
  // operation too.
  const bool from_start = goal_.kind == StepGoal::Kind::kNextPinnedChange && after_ > 0;
  // With `after_` at 10, a pinned-change step watches from operation 10 and the other kinds from
  // 11. With `after_` at 0 there is no earlier operation to see, and the value read above serves
  // as the baseline. The machine is given this object's address, so the watch has to stay in place
  // while the program runs.
  machine.set_operation_watch(this, from_start ? after_ : after_ + 1);
}

bool StepWatch::Meets(const platform::Operation& operation, const platform::Machine& machine) {
  switch (goal_.kind) {
    case StepGoal::Kind::kNextOperation:
      return true;
    case StepGoal::Kind::kNextRetraceWait:
      return operation.kind == OperationKind::kRetraceWait;
    case StepGoal::Kind::kNextDacWrite:
      return operation.kind == OperationKind::kDacWrite;
    case StepGoal::Kind::kNextKeyRead:
      return operation.kind == OperationKind::kKeyRead || operation.kind == OperationKind::kKeyWait;
    case StepGoal::Kind::kNextBlockMoveInto:
      // A move of zero bytes changes nothing, so it doesn't meet the goal.
      if (operation.kind != OperationKind::kBlockMove || operation.count == 0) return false;
      if (operation.target == platform::OperationTarget::kVideoMemory) return goal_.buffer < 0;
      // BlockHolding's -2 can't equal a buffer of 0 or more, so a move to main memory outside the
      // blocks never matches.
      return goal_.buffer >= 0 && BlockHolding(operation.main_memory, machine) == goal_.buffer;
    case StepGoal::Kind::kNextPinnedChange:
      return PinnedByte(machine) != pinned_before_;
  }
  return false;
}

bool StepWatch::Stop(const platform::Operation& operation, const platform::Machine& machine) {
  if (cancelled_) return false;
  const std::uint64_t frame = machine.clock().retraces_begun();
  if (operation.number <= after_) {
    // The step's own start, seen for the pinned byte's value there.
    pinned_before_ = PinnedByte(machine);
    return false;
  }
  // Set once per Arm: a step whose first operation falls in frame 100 gives up at frame 42,152.
  if (give_up_after_frame_ == ~std::uint64_t{0}) give_up_after_frame_ = frame + kSearchFrames;
  found_ = Meets(operation, machine);
  // Past the limit the run ends on this operation although it doesn't meet the goal; `stopped_at_`
  // is filled in either way, and only `found_` tells the two apart.
  if (!found_ && frame < give_up_after_frame_) return false;
  stopped_at_ = operation;
  return true;
}

MidFrameState CopyState(const platform::Machine& machine) {
  MidFrameState state;
  state.frame = machine.clock().retraces_begun();
  state.tick = machine.now();
  state.operations = machine.operations();
  state.mode = machine.video().mode();
  state.video.assign(machine.video().memory().begin(), machine.video().memory().end());
  state.palette = machine.video().palette();
  // Blocks that aren't live get an entry too, which keeps the positions equal to the indexes that
  // StepGoal::buffer uses.
  for (const platform::WatchedBlock& block : machine.blocks()) {
    state.blocks.emplace_back(block.bytes.begin(), block.bytes.end());
  }
  return state;
}

}  // namespace host
