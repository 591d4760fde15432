// Steps finer than a frame: to the next operation of the machine, or on until a chosen kind of
// operation. A run is a pure function of its inputs, so a step is a fresh machine run on the
// same keys, without sleeping, and stopped (OperationStop) after the operation sought; the
// state it leaves is the state after that operation, which MidFrameState copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/operations.h"

namespace host {

struct StepGoal {
  enum class Kind {
    kNextOperation,     // whatever it is
    kNextRetraceWait,
    kNextDacWrite,
    kNextKeyRead,       // port 60h or int 16h
    kNextBlockMoveInto, // a block move into `buffer`
    kNextPinnedChange,  // the first operation after which `buffer`'s byte `offset` differs
  };
  Kind kind = Kind::kNextOperation;
  int buffer = -1;  // -1: video memory; else the index of the program's block (Machine::blocks)
  std::uint32_t offset = 0;
};

// What a kind of step is called on the state line: "operation", "DAC write", ...
std::string StepGoalName(StepGoal::Kind kind);
// How an operation is told: "block move of 64000 bytes into video memory".
std::string DescribeOperation(const platform::Operation& operation,
                              const platform::Machine& machine);

// Stops a run at the first operation after operation `after` that meets the goal. A goal not
// met within kSearchFrames frames of where the step starts stops at the next operation, not
// found; a host whose program may wait in one operation for good (a key wait) gives up at a
// frame itself, with Cancel.
class StepWatch final : public platform::OperationWatch {
 public:
  static constexpr std::uint64_t kSearchFrames = 42'052;  // 10 min

  StepWatch(StepGoal goal, std::uint64_t after) : goal_(goal), after_(after) {}

  // Set on a fresh machine, before its program runs.
  void Arm(platform::Machine& machine);
  bool Stop(const platform::Operation& operation, const platform::Machine& machine) override;
  // From now on it stops nothing.
  void Cancel() { cancelled_ = true; }

  // The operation the run stopped after; none before it has.
  const std::optional<platform::Operation>& stopped_at() const { return stopped_at_; }
  bool found() const { return found_; }
  std::uint64_t after() const { return after_; }
  const StepGoal& goal() const { return goal_; }

 private:
  bool Meets(const platform::Operation& operation, const platform::Machine& machine);
  std::optional<std::uint8_t> PinnedByte(const platform::Machine& machine) const;

  StepGoal goal_;
  std::uint64_t after_;
  std::optional<std::uint8_t> pinned_before_;
  std::uint64_t give_up_after_frame_ = 0;
  std::optional<platform::Operation> stopped_at_;
  bool found_ = false;
  bool cancelled_ = false;
};

// The machine's state as a stopped run left it: the picture and every buffer, copied, so that
// it outlives the machine.
struct MidFrameState {
  std::uint64_t frame = 0;  // the frame in progress: the retraces begun so far
  platform::Tick tick = 0;
  std::uint64_t operations = 0;
  platform::VideoMode mode = platform::VideoMode::kText80x25;
  std::vector<std::uint8_t> video;  // all 65,536 bytes
  platform::Palette palette{};
  std::vector<std::vector<std::uint8_t>> blocks;  // in the order of Machine::blocks()
};
MidFrameState CopyState(const platform::Machine& machine);

}  // namespace host
