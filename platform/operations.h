// The machine's operations one by one: each call a program makes that touches a device is one
// operation, numbered from 1 in the order they end. A host that wants a state finer than a
// frame re-runs the same inputs and has the machine stop after operation N; a plain run only
// counts them.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/program_end.h"

namespace platform {

enum class OperationKind : std::uint8_t {
  kRetraceWait,  // WaitRetraceStart or WaitRetraceActive
  kKeyWait,      // int 16h: waits for a keystroke
  kDacWrite,
  kDacRead,
  kKeyRead,      // port 60h
  kVideoRead,    // one byte of video memory read by the CPU
  kVideoWrite,   // one byte stored by the CPU
  kBlockMove,    // MoveBytes, whatever its ends
};

// Where a block move or a store went.
enum class OperationTarget : std::uint8_t { kNone, kVideoMemory, kMainMemory };

struct Operation {
  std::uint64_t number = 0;  // 1 for the first
  OperationKind kind = OperationKind::kRetraceWait;
  Tick start = 0;
  Tick end = 0;
  OperationTarget target = OperationTarget::kNone;
  std::uint16_t video_offset = 0;               // the first byte written in video memory; a
                                                // video read's byte
  const std::uint8_t* main_memory = nullptr;    // the first byte written in main memory
  std::uint32_t count = 0;                      // bytes moved or stored; the DAC index for a write
  // Where a block move read: its first byte in main memory, else in video memory at
  // source_offset. Byte k of the move went from there + k to the destination + k.
  const std::uint8_t* source_memory = nullptr;
  std::uint16_t source_offset = 0;
};

class Machine;

// Sees the operations from a chosen one on, each with the machine as it stands after it.
class OperationWatch {
 public:
  virtual ~OperationWatch() = default;
  // True stops the run there: the machine throws OperationStop, its state kept as it is.
  virtual bool Stop(const Operation& operation, const Machine& machine) = 0;
};

// The run was stopped after an operation by the watch; the machine is left as it stood then.
struct OperationStop : HostStop {
  std::uint64_t operation;
  explicit OperationStop(std::uint64_t number) : operation(number) {}
};

}  // namespace platform
