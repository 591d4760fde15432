// Where the pinned byte's value came from. Two layers, and the panel says which one answers:
//
// 1. From the machine's own operations, knowing nothing of the program: a fresh run of the
//    same keys (as a step's) to the state shown finds the operation that wrote the byte last.
//    A CPU store into video memory: its inputs are the video reads the program made since its
//    previous video write. A block move: the byte it moved and where from, and the same asked
//    again of that byte as it stood when the move read it (video <- heap2 <- heap1). A byte of
//    main memory the program changed with its own stores: the machine sees neither the stores
//    nor their reads, only that the byte differs after an operation.
// 2. For those stores, a table the host keeps of each program's filter (as phases.h keeps the
//    programs' parts): cheerfire's fire cell (four cells below, a truncated quarter) and
//    blocksmoke's smoke pass (five terms, clamped at 100), with the values taken from states
//    the fresh runs give at the operations around the pass.
//
// Nothing of this runs during a plain run: every fresh run carries its own watch.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/run/key_event.h"
#include "platform/machine.h"
#include "platform/operations.h"

namespace host {

// The picture blocksmoke's last filter pass of a step reads, made from the work buffer as it
// stood at the step's last operation before it (the key test): the darkening, the cell frame
// and the first pass (the start frame: the clear and the cell frame alone), which lie between
// no two operations. `position` is the step's table position; none for the start frame.
// blocksmoke's host side supplies it (its main.cpp), running the program's own routines on a
// copy; null elsewhere.
using SmokePassInput = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t> at_key_test,
                                                     std::optional<std::uint16_t> position);

// What a fresh run of the run shown needs.
struct RunInputs {
  std::string program;  // "cheerfire": which table applies
  void (*entry)(platform::Machine&) = nullptr;
  platform::MachineConfig config;
  std::vector<KeyEvent> keys;  // the key events that entered, by frame
  std::uint64_t frames = ~std::uint64_t{0};  // no fresh run goes on past this frame
  SmokePassInput smoke_pass_input = nullptr;
};

// A byte of video memory (buffer -1) or of the program's block `buffer` (Machine::blocks()).
struct ByteRef {
  int buffer = -1;
  std::uint32_t offset = 0;
  friend bool operator==(const ByteRef&, const ByteRef&) = default;
};

// One link of the chain: what wrote the byte last, up to an operation.
struct WriteLink {
  enum class Writer {
    kCpuStore,       // WriteVideoMemory
    kBlockMove,      // MoveBytes
    kProgramStores,  // the program's own stores, between operation - 1 and operation
    kModeSet,        // video memory as the mode set cleared it (no write since)
    kUnknown,        // not written since the block was handed over
  };
  ByteRef at;
  std::uint8_t value = 0;
  Writer writer = Writer::kUnknown;
  // The store or the move; for the program's stores, the first operation after which the byte
  // had its value (they lie just before it).
  platform::Operation operation;
  std::uint64_t frame = 0;  // the retraces begun when it ended
  // A move's source byte, and the value it moved.
  std::optional<ByteRef> source;
  // A CPU store's video reads since the program's previous video write, the last
  // kMaxReadsKept of them (offset, value), and how many there were in all.
  std::vector<std::pair<std::uint16_t, std::uint8_t>> reads;
  std::uint64_t reads_in_all = 0;
  // The last block move that read the byte, up to the operation asked about (0: none).
  std::uint64_t last_moved_out = 0;
  // The last retrace wait right after a key test (or the run's first wait), up to it: where
  // cheerfire's frame of stores ends.
  std::uint64_t last_wait_after_key_test = 0;
  std::string note;  // what the host's table knows of the program's stores
};

// One input of a filter's result.
struct FilterTerm {
  std::string name;  // "below, left", "+644"
  ByteRef at;
  std::uint8_t value = 0;
  // Where the value was taken: "before the pass", "seed", "this pass", "old picture".
  std::string picture;
};

struct FilterStory {
  std::string filter;  // "fire cell (100, 50)", "smoke pass, step 12"
  std::uint64_t after_operation = 0;   // the stores lie between this operation
  std::uint64_t before_operation = 0;  // and this one
  std::vector<FilterTerm> terms;
  unsigned sum = 0;
  unsigned result = 0;  // what the formula gives
  bool clamped = false;
  std::uint8_t shown = 0;  // what the byte holds after the stores
  std::string note;        // the rule for an edge, or what else wrote the byte
};

struct Provenance {
  std::vector<WriteLink> chain;  // the pinned byte first, then each move's source
  std::optional<FilterStory> filter;
  // The story in lines of at most kProvenanceColumns characters, for the panel.
  std::vector<std::string> lines;
  double seconds = 0;  // what the fresh runs took
};

inline constexpr std::size_t kMaxReadsKept = 8;
inline constexpr std::size_t kProvenanceColumns = 40;

// The story of `byte` as it stands after operation `after` of the run `inputs` give. With
// `handover`, the state is a frame's, handed over during operation `after` + 1 (a wait, or a
// move split at the retrace): the program's stores before that operation are in it, and
// `shown`, the byte's value then, tells what the operation had written by then. `names` are
// the blocks' names, in order.
Provenance ExplainByte(const RunInputs& inputs, ByteRef byte, std::uint64_t after, bool handover,
                       std::optional<std::uint8_t> shown, const std::vector<std::string>& names);

// A fresh run of `inputs` stopped after operation `after`: the machine's state then, and a copy
// of its random generator. Empty when the run ends before it.
struct StateThen {
  std::vector<std::uint8_t> video;
  std::vector<std::vector<std::uint8_t>> blocks;
  platform::RandomGenerator random;
  std::uint64_t key_reads = 0;  // port 60h reads up to it
};
std::optional<StateThen> StateAfter(const RunInputs& inputs, std::uint64_t after);

}  // namespace host
