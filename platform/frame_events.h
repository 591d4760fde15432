// What a program did during one frame, as the machine saw it: how often each device was used,
// how long the program worked and waited, which colour registers it wrote, and when in the
// frame it did each kind of thing (a bounded list of runs, for a timeline of the frame).
//
// A frame's events are those between the retrace start that began it and the one that ends
// it, when its picture is handed over. An operation is counted in the frame where it begins;
// its time is split at the retrace where it spans one.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/clock.h"
#include "platform/memory_blocks.h"

namespace platform {

// The kinds a frame's timeline shows.
enum class EventKind : std::uint8_t {
  kDacWrite,    // SetDacEntry
  kVideoWrite,  // the CPU's stores into VideoMemory and its reads of it
  kBlockMove,   // MoveBytes, into VideoMemory or between the program's blocks
  kWait,        // a retrace wait: the polls of the status port
  kKeyRead,     // ReadScanCode: a read of the keyboard port
  kKeyWait,     // WaitForKey: the BIOS halted until a keystroke
};
inline constexpr std::size_t kEventKindCount = 6;

constexpr bool IsWait(EventKind kind) {
  return kind == EventKind::kWait || kind == EventKind::kKeyWait;
}

// Where a run acted: a memory and the lowest and highest offset it touched there (DAC entries,
// for DAC writes). Two offsets a run, however many bytes: the run's bounds, not its bytes.
struct RunRange {
  // Video memory, or one of the program's blocks by its place in Machine::blocks(), or main
  // memory outside them; kNoMemory for a run that touched none.
  static constexpr std::int16_t kNoMemory = -3;
  static constexpr std::int16_t kOtherMainMemory = -2;
  static constexpr std::int16_t kVideoMemory = -1;
  std::int16_t memory = kNoMemory;
  std::uint32_t first = ~std::uint32_t{0};
  std::uint32_t last = 0;  // a move into video memory that wraps at 64 KiB ends past FFFFh

  bool empty() const { return first > last; }
  void Widen(std::uint32_t from, std::uint32_t to) {
    first = std::min(first, from);
    last = std::max(last, to);
  }
  friend bool operator==(const RunRange&, const RunRange&) = default;
};

// Neighbouring operations of one kind, with nothing of another kind between them, make one run;
// block moves make one only while they move from the same memory into the same memory.
struct EventRun {
  EventKind kind;
  std::uint32_t count;  // DAC entries, bytes or waits begun in this run (0 for a wait's rest)
  Tick begin;           // since the frame's start
  Tick end;
  // Reads of another kind within the run: bytes of video memory the CPU read in a run of its
  // video accesses, polls of the status port 3DAh in a retrace wait's.
  std::uint32_t reads = 0;
  RunRange source;  // a move's source; the bytes a video run read
  RunRange target;  // a move's destination; the bytes a video run stored; the DAC entries set
};

struct FrameCounts {
  std::uint64_t video_bytes_read = 0;     // by the CPU or a block move
  std::uint64_t video_bytes_written = 0;  // by the CPU
  std::uint64_t block_bytes_moved = 0;    // by MoveBytes into VideoMemory
  std::uint64_t dac_writes = 0;
  std::uint64_t dac_reads = 0;
  std::uint64_t keyboard_reads = 0;  // port 60h
  std::uint64_t status_reads = 0;    // port 3DAh
  std::uint64_t waits = 0;           // retrace waits and keystroke waits
  friend bool operator==(const FrameCounts&, const FrameCounts&) = default;
};

inline constexpr std::size_t kMaxEventRuns = 1024;

struct FrameEvents {
  Tick begin = 0;   // the frame's start on the machine's clock
  Tick length = 0;  // a whole frame, or less for the last picture of a run
  Tick wait_ticks = 0;
  FrameCounts counts;
  std::array<std::uint64_t, 4> dac_written{};  // a bit per colour register
  std::array<EventRun, kMaxEventRuns> runs{};
  std::uint32_t run_count = 0;
  bool capped = false;  // more runs than the list holds: the last ones are left out
  // The program's blocks of main memory, in the order the machine handed them over; none
  // unless the machine watches them.
  std::array<BlockCounts, kMaxWatchedBlocks> blocks{};
  std::uint32_t block_count = 0;

  Tick work_ticks() const { return length - wait_ticks; }
  bool DacWritten(std::uint8_t index) const {
    return ((dac_written[index >> 6] >> (index & 63u)) & 1u) != 0;
  }
  // How many different colour registers were written.
  int DacEntriesWritten() const {
    int entries = 0;
    for (const std::uint64_t bits : dac_written) entries += std::popcount(bits);
    return entries;
  }
  std::span<const EventRun> run_list() const { return {runs.data(), run_count}; }
};

// Keeps the events of the frame in progress; the machine tells it of each operation.
class EventRecorder {
 public:
  EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // An operation of `kind` that takes the clock from `begin` to `end`, told before the clock
  // moves. The common case, one more of the same kind, only extends the open run.
  void Note(EventKind kind, std::uint32_t count, Tick begin, Tick end) {
    if (open_.kind == kind) [[likely]] {
      open_.count += count;
      open_.end = end;
      return;
    }
    Open(kind, count, begin, end);
  }
  void NoteWait(std::uint32_t count, Tick begin, Tick end, EventKind kind = EventKind::kWait,
                std::uint32_t polls = 0) {
    waiting_ += end - begin;
    // A wait that polled more than once had to wait: it begins a run of its own, so that the
    // quick ones within a retrace and the one that waits for the next stay apart.
    if (polls > 1 && open_.kind == kind) {
      Open(kind, count, begin, end);
    } else {
      Note(kind, count, begin, end);
    }
    open_.reads += polls;
  }
  void NoteDacWrite(std::uint8_t index, Tick begin, Tick end) {
    current_->dac_written[index >> 6] |= std::uint64_t{1} << (index & 63u);
    Note(EventKind::kDacWrite, 1, begin, end);
    open_.target.Widen(index, index);
  }
  // A byte of video memory stored or read by the CPU: one run of its accesses.
  // Its offset too only while the machine keeps the places (MachineConfig::watch_blocks): a
  // test and two stores a byte are a good part of a store's own cost.
  void NoteVideoStore(std::uint16_t offset, Tick begin, Tick end) {
    Note(EventKind::kVideoWrite, 1, begin, end);
    open_.target.memory = RunRange::kVideoMemory;
    open_.source.memory = RunRange::kVideoMemory;
    open_.target.Widen(offset, offset);
  }
  // Reads are counted in the run of the CPU's video accesses they fall in; outside one (a read
  // with no store near it) they are left to the frame's counts: the cheapest test there is, as
  // a burn or a squeeze reads every byte it stores.
  void NoteVideoRead(std::uint16_t offset) {
    if (open_.kind != EventKind::kVideoWrite) return;
    ++open_.reads;
    open_.source.Widen(offset, offset);
  }
  // A block move of `count` bytes from `source` to `target` (each a memory and the offsets
  // [first, last] it covers there).
  void NoteMove(std::uint32_t count, Tick begin, Tick end, const RunRange& source,
                const RunRange& target) {
    if (open_.kind != EventKind::kBlockMove || open_.source.memory != source.memory ||
        open_.target.memory != target.memory) {
      Open(EventKind::kBlockMove, 0, begin, end);
      open_.source.memory = source.memory;
      open_.target.memory = target.memory;
    }
    open_.count += count;
    open_.end = end;
    open_.source.Widen(source.first, source.last);
    open_.target.Widen(target.first, target.last);
    last_move_ = {source, target};
  }

  // The frame in progress ends at `at` with `counts` done in it: it becomes finished() and
  // the next one begins, carrying the rest of an operation that spans `at`.
  void EndFrame(Tick at, const FrameCounts& counts);
  const FrameEvents& finished() const { return *finished_; }
  // The frame in progress, for the counts the machine makes at its end (the blocks').
  FrameEvents& in_progress() { return *current_; }
  // The frame in progress as it stands at `at`, for the last picture of a run.
  const FrameEvents& SoFar(Tick at, const FrameCounts& counts);

 private:
  // Puts the open run into the frame's list (or marks the list capped) and opens another.
  void Open(EventKind kind, std::uint32_t count, Tick begin, Tick end);

  // The run the latest operation belongs to, on the machine's clock; kept out of the list
  // while it grows, so that an operation of the same kind touches nothing else. The list's
  // runs are timed from the frame's start.
  EventRun open_{};
  // The latest move's own places: all that a move spanning a retrace carries into the next frame.
  std::pair<RunRange, RunRange> last_move_{};
  Tick waiting_ = 0;
  FrameEvents* current_ = nullptr;
  FrameEvents* finished_ = nullptr;
  std::array<FrameEvents, 2> frames_{};
  FrameEvents so_far_;
};

}  // namespace platform
