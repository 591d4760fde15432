// The virtual PC that the programs run on: one object holding every device, with the
// operations the programs call, by the names the programs use.
//
// Every operation that touches a device charges its cost (cost_table.h) to the virtual clock
// before it returns; the rest of a program's work takes no time. At each retrace start the
// machine hands a frame to the sink and takes the key events the host delivers then.
#pragma once

#include <algorithm>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cost_table.h"
#include "platform/dos.h"
#include "platform/frame.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/memory_blocks.h"
#include "platform/operations.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/video.h"

namespace platform {

struct MachineConfig {
  CostTable costs = CostTable::Default();
  std::uint32_t conventional_memory_kib = kDefaultConventionalMemoryKib;
  std::uint32_t heap_bytes = kDefaultHeapBytes;
  TimeOfDay time_of_day_at_start{};  // the clock runs on from here with virtual time
  // The console and the standard error device: text kept for the host, or the process's own
  // stdout and stderr when null. Plain text, not streams: the browser build leaves the C++
  // library's streams out, a third of its download.
  std::string* standard_output = nullptr;
  std::string* standard_error = nullptr;
  // Whether the machine watches the program's blocks of main memory (memory_blocks.h): a copy
  // and a compare of each a frame, for --events and the inspector; and where each run of the
  // CPU's video stores and reads acted (frame_events.h), a test a byte.
  bool watch_blocks = false;
};

// How often each kind of operation ran; tests count waits and DAC writes with it.
struct OperationCounts {
  std::uint64_t wait_retrace_start = 0;
  std::uint64_t wait_retrace_active = 0;
  std::uint64_t dac_writes = 0;
  std::uint64_t dac_reads = 0;
  std::uint64_t port_reads = 0;      // the keyboard's and the retrace status's
  std::uint64_t keyboard_reads = 0;  // of them, the keyboard's
  std::uint64_t key_waits = 0;
  std::uint64_t video_reads = 0;
  std::uint64_t video_writes = 0;
  std::uint64_t video_block_writes = 0;
};

// Optional observer for tests: sees each DAC write as it happens.
class MachineProbe {
 public:
  virtual ~MachineProbe() = default;
  virtual void OnDacWrite(std::uint8_t index, DacEntry stored, Tick at) = 0;
};

class Machine {
 public:
  explicit Machine(const MachineConfig& config = {}, FrameSink* sink = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Display: int 10h, the DAC ports 3C7h-3C9h, the status port 3DAh, the window at A000h.
  void SetVideoMode(std::uint8_t mode);  // 13h or 03h; other modes are ignored
  void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  DacEntry GetDacEntry(std::uint8_t index);
  // Polls the retrace bit while it is set, then until it is set: returns as a retrace begins.
  void WaitRetraceStart();
  // Polls until the retrace bit is set; during a retrace it returns after one read.
  void WaitRetraceActive();
  std::uint8_t RomGlyphRow(std::uint8_t code, std::uint8_t row) const;
  // In this header, so that a program's byte-by-byte loops call no function for each byte: a
  // burn or a squeeze makes millions of them.
  std::uint8_t ReadVideoMemory(std::uint16_t offset) {
    const std::uint8_t value = video_.memory()[offset];
    ++counts_.video_reads;
    const Tick start = clock_.now();
    clock_.Advance(costs_.video_read);
    EndedRead(start, offset);
    return value;
  }
  void WriteVideoMemory(std::uint16_t offset, std::uint8_t value) {
    video_.memory()[offset] = value;
    ++counts_.video_writes;
    const Tick start = clock_.now();
    // Where the run stored, only while the machine watches: a plain run counts alone.
    if (!video_writers_.empty()) [[unlikely]] {
      NoteWatchedStore(offset, start);
    } else {
      events_.Note(EventKind::kVideoWrite, 1, start, start + costs_.video_write);
    }
    clock_.Advance(costs_.video_write);
    Ended(OperationKind::kVideoWrite, start, OperationTarget::kVideoMemory, offset, nullptr, 1);
  }

  // Keyboard: port 60h and int 16h function 00h.
  std::uint8_t ReadScanCode();
  // Takes the next keystroke, letting virtual time run on frame by frame while none is queued.
  Keystroke WaitForKey();

  // DOS: int 21h functions 62h, 4Ah, 48h, 40h (handle 2) and 4Ch.
  std::uint16_t GetPspSegment();
  DosReply ResizeProgramBlock(std::uint16_t segment, std::uint16_t paragraphs);
  DosReply AllocateParagraphs(std::uint16_t paragraphs);
  // One line on the standard error device.
  void WriteErrorLine(std::string_view line);
  [[noreturn]] void ExitProgram(std::uint8_t code);

  // Run-time services. A heap request that cannot be met writes "Runtime error 203 at
  // SSSS:OOOO." to the console and ends the program with exit code 203 at once; SSSS:OOOO is
  // a fixed location for each call site.
  std::span<std::uint8_t> HeapAllocate(
      std::uint16_t size, std::source_location caller = std::source_location::current());
  void HeapRelease(std::span<std::uint8_t> block, std::uint16_t size,
                   std::source_location caller = std::source_location::current());
  void SeedRandomFromClock();
  std::uint16_t RandomBelow(std::uint16_t n);
  // Block moves, correct for overlapping ranges in both directions. Within VideoMemory every
  // byte is read and written by the adapter; into it, written; in main memory, free.
  void MoveBytes(std::uint16_t source_offset, std::uint16_t destination_offset,
                 std::uint16_t count);
  void MoveBytes(std::span<const std::uint8_t> source, std::uint16_t destination_offset);
  void MoveBytes(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

  // Host and test side; programs never call these.
  VideoAdapter& video() { return video_; }
  const VideoAdapter& video() const { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  const VirtualClock& clock() const { return clock_; }
  Tick now() const { return clock_.now(); }
  const OperationCounts& counts() const { return counts_; }
  std::span<const WatchedBlock> blocks() const { return blocks_.blocks(); }
  // The run-time's generator as it stands: a copy draws the numbers the program will draw next.
  const RandomGenerator& random() const { return random_; }
  TimeOfDay TimeOfDayNow() const;
  // The screen as it stands now, for the last picture of a run.
  Frame CurrentFrame();
  void set_probe(MachineProbe* probe) { probe_ = probe; }
  // Operations ended so far (operations.h).
  std::uint64_t operations() const { return operations_; }
  // `watch` sees every operation numbered `from` or later; null sees none.
  void set_operation_watch(OperationWatch* watch, std::uint64_t from) {
    operation_watch_ = watch;
    watch_from_ = watch == nullptr ? kNoWatch : std::max<std::uint64_t>(from, 1);
    read_watch_from_ = ReadWatchFrom();
  }

 private:
  Frame FrameAsItStands(std::uint64_t number, bool at_retrace, const FrameEvents& events) const;
  void HandOverFrame();
  FrameCounts CountsThisFrame() const;
  // One operation has ended: counted, and shown to the watch when there is one from here on.
  void Ended(OperationKind kind, Tick start, OperationTarget target = OperationTarget::kNone,
             std::uint16_t video_offset = 0, const std::uint8_t* main_memory = nullptr,
             std::uint32_t count = 0, const std::uint8_t* source_memory = nullptr,
             std::uint16_t source_offset = 0) {
    if (++operations_ >= watch_from_) {
      Watched(Operation{.number = operations_, .kind = kind, .start = start, .end = clock_.now(),
                        .target = target, .video_offset = video_offset,
                        .main_memory = main_memory, .count = count,
                        .source_memory = source_memory, .source_offset = source_offset});
    }
  }
  void Watched(const Operation& operation);
  // A read of video memory by the CPU has ended: the same, and while the machine watches blocks
  // it keeps where the read went, behind the one test a plain run makes anyway.
  void EndedRead(Tick start, std::uint16_t offset) {
    if (++operations_ >= read_watch_from_) WatchedRead(start, offset);
  }
  void WatchedRead(Tick start, std::uint16_t offset);
  void NoteWatchedStore(std::uint16_t offset, Tick start);
  std::uint64_t ReadWatchFrom() const { return blocks_.watching() ? 1 : watch_from_; }
  [[noreturn]] void RuntimeError(std::uint8_t code, std::source_location caller);
  // Where a block move acted, for its run in the frame's events.
  static RunRange VideoRange(std::uint16_t offset, std::size_t count);
  RunRange MainMemoryRange(const std::uint8_t* data, std::size_t count) const;

  CostTable costs_;
  VirtualClock clock_;
  VideoAdapter video_;
  Keyboard keyboard_;
  DosMemory dos_;
  RuntimeHeap heap_;
  RandomGenerator random_;
  TimeOfDay time_of_day_at_start_;
  std::string* standard_output_;
  std::string* standard_error_;
  FrameSink* sink_;
  MachineProbe* probe_ = nullptr;
  static constexpr std::uint64_t kNoWatch = ~std::uint64_t{0};
  std::uint64_t operations_ = 0;
  std::uint64_t watch_from_ = kNoWatch;
  std::uint64_t read_watch_from_ = kNoWatch;
  OperationWatch* operation_watch_ = nullptr;
  OperationCounts counts_;
  OperationCounts counts_at_frame_start_;
  BlockWatch blocks_;
  // A VideoWriter a byte of video memory while the blocks are watched; empty otherwise.
  std::vector<std::uint8_t> video_writers_;
  void NoteVideoWriters(std::uint16_t offset, std::size_t count, VideoWriter writer);
  EventRecorder events_;
};

// The location a run-time error names for a call site: a 16-bit hash of the source file's
// name as the segment and the line as the offset, the same on every build.
std::string FormatRuntimeErrorLine(std::uint8_t code, std::source_location caller);

}  // namespace platform
