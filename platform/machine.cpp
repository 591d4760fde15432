/*
 * Carries out a program's display, keyboard, DOS and run-time calls on simulated devices that
 * share one virtual clock. A timed operation records its counts and events, moves the clock, then
 * reports through Ended, which numbers it and may show it to a watch. Moving the clock past a
 * retrace start runs HandOverFrame in the middle of the operation: it closes the frame's events
 * and counts, and the sink may then look at the picture and feed the keyboard. Whatever that frame
 * should show must therefore be in place before the clock moves. Program exits and host stops are
 * exceptions that unwind through the operation in progress.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/rom_font.h"

namespace platform {

namespace {

// A line at once and flushed, so that it is there whatever ends the run next.
void WriteLine(std::string* kept, std::FILE* stream, std::string_view line) {
  std::string whole(line);
  whole += '\n';
  if (kept != nullptr) {
    *kept += whole;
    return;
  }
  std::fwrite(whole.data(), 1, whole.size(), stream);
  std::fflush(stream);
}

}  // namespace

// video_writers_ has a size only when blocks are watched; its being empty is the switch that the
// store and move paths test.
Machine::Machine(const MachineConfig& config, FrameSink* sink)
    : costs_(config.costs),
      dos_(config.conventional_memory_kib),
      heap_(config.heap_bytes),
      time_of_day_at_start_(config.time_of_day_at_start),
      standard_output_(config.standard_output),
      standard_error_(config.standard_error),
      sink_(sink),
      blocks_(config.watch_blocks),
      video_writers_(config.watch_blocks ? kVideoMemorySize : 0,
                     static_cast<std::uint8_t>(VideoWriter::kModeSet)) {
  // The handler captures this object's address, so the machine must stay where it was built; its
  // copy operations are deleted.
  clock_.set_retrace_handler([this] { HandOverFrame(); });
  // Needs blocks_ already built. Left at kNoWatch, reads would go unrecorded on a machine that
  // watches blocks.
  read_watch_from_ = ReadWatchFrom();
}

// The frame keeps the address of `events`, so the caller must pass an object that outlives the
// frame.
Frame Machine::FrameAsItStands(std::uint64_t number, bool at_retrace,
                               const FrameEvents& events) const {
  return Frame{
      .number = number,
      .tick = clock_.now(),
      .mode = video_.mode(),
      .video_memory = video_.memory(),
      .palette = video_.palette(),
      .palette_generation = video_.palette_generation(),
      .at_retrace = at_retrace,
      .events = &events,
      .blocks = blocks_.watching() ? blocks_.blocks() : std::span<const WatchedBlock>{},
      .video_writers = video_writers_,
      .operations = operations_,
  };
}

// Subtracts the totals saved at the last frame end from the running totals. Port reads include the
// keyboard's, so those come off to leave the status reads: 10 port reads with 3 from the keyboard
// give 7.
FrameCounts Machine::CountsThisFrame() const {
  const OperationCounts& now = counts_;
  const OperationCounts& then = counts_at_frame_start_;
  const std::uint64_t keyboard = now.keyboard_reads - then.keyboard_reads;
  return FrameCounts{
      .video_bytes_read = now.video_reads - then.video_reads,
      .video_bytes_written = now.video_writes - then.video_writes,
      .block_bytes_moved = now.video_block_writes - then.video_block_writes,
      .dac_writes = now.dac_writes - then.dac_writes,
      .dac_reads = now.dac_reads - then.dac_reads,
      .keyboard_reads = keyboard,
      .status_reads = now.port_reads - then.port_reads - keyboard,
      .waits = now.wait_retrace_start - then.wait_retrace_start + now.wait_retrace_active -
               then.wait_retrace_active + now.key_waits - then.key_waits,
  };
}

// Order matters: block changes go into the frame in progress before EndFrame closes it, and the
// counts are taken before their starting point moves up. All this happens without a sink too, so
// the per-frame figures stay right.
void Machine::HandOverFrame() {
  if (blocks_.watching()) {
    FrameEvents& frame = events_.in_progress();
    blocks_.EndFrame(frame.blocks, frame.block_count);
  }
  events_.EndFrame(clock_.now(), CountsThisFrame());
  counts_at_frame_start_ = counts_;
  if (sink_ == nullptr) return;
  const Frame frame = FrameAsItStands(clock_.retraces_begun() - 1, true, events_.finished());
  // HostStop leaves through the operation that was moving the clock, so that operation never
  // reaches Ended and gets no number.
  if (sink_->OnFrame(frame, keyboard_) == FrameSink::Next::kStop) throw HostStop{};
}

// Shows the unfinished frame without closing it: counts_at_frame_start_ stays put, so the next
// HandOverFrame still reports the whole frame. The number is one above that of the frame last
// handed over.
Frame Machine::CurrentFrame() {
  if (blocks_.watching()) {
    FrameEvents& frame = events_.in_progress();
    blocks_.SoFar(frame.blocks, frame.block_count);
  }
  return FrameAsItStands(clock_.retraces_begun(), false,
                         events_.SoFar(clock_.now(), CountsThisFrame()));
}

// ---------------------------------------------------------------------------------------------
// Display

void Machine::SetVideoMode(std::uint8_t mode) {
  if (mode == 0x13) video_.SetMode(VideoMode::kGraphics320x200);
  if (mode == 0x03) video_.SetMode(VideoMode::kText80x25);
  if (mode == 0x13 || mode == 0x03) NoteVideoWriters(0, kVideoMemorySize, VideoWriter::kModeSet);
}

void Machine::NoteVideoWriters(std::uint16_t offset, std::size_t count, VideoWriter writer) {
  // More than a shortcut: with an empty vector the run length below would underflow and memset
  // would write out of bounds.
  if (video_writers_.empty()) return;
  // Offsets wrap at 64 KiB, as the writes themselves do.
  for (std::size_t done = 0; done < count;) {
    const auto at = static_cast<std::uint16_t>(offset + done);
    // Offset FFF0h with a count of 32 fills 16 bytes up to the end, then 16 from offset 0.
    const std::size_t run = std::min(count - done, video_writers_.size() - at);
    std::memset(video_writers_.data() + at, static_cast<int>(writer), run);
    done += run;
  }
}

void Machine::SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue) {
  const Tick start = clock_.now();
  // Stored before the clock moves, so a frame handed over during the access already has the new
  // colour.
  video_.SetDac(index, red, green, blue);
  ++counts_.dac_writes;
  if (probe_ != nullptr) probe_->OnDacWrite(index, video_.dac(index), clock_.now());
  events_.NoteDacWrite(index, clock_.now(), clock_.now() + costs_.dac_access);
  clock_.Advance(costs_.dac_access);
  // For a DAC write the count argument carries the entry's index.
  Ended(OperationKind::kDacWrite, start, OperationTarget::kNone, 0, nullptr, index);
}

DacEntry Machine::GetDacEntry(std::uint8_t index) {
  const DacEntry entry = video_.dac(index);
  ++counts_.dac_reads;
  const Tick start = clock_.now();
  clock_.Advance(costs_.dac_access);
  Ended(OperationKind::kDacRead, start);
  return entry;
}

void Machine::WaitRetraceStart() {
  ++counts_.wait_retrace_start;
  const Tick cost = costs_.port_read;
  // Each poll samples the status bit as it begins and returns when its read is done.
  const Tick left_retrace = FirstPollSampling(clock_.now(), cost, false);
  // The second search starts one read after the poll that saw the bit clear, since one poll cannot
  // end both loops. A call made during a retrace thus waits for the next one.
  const Tick saw_retrace = FirstPollSampling(left_retrace + cost, cost, true);
  // With a read cost of 10, a start at 100 and the bit seen at 150, the polls begin at 100, 110
  // and so on to 150: 6 polls, returning at 160. A cost of 0 would divide by zero, so one poll is
  // counted for each loop.
  const Tick polls = cost == 0 ? 2 : (saw_retrace - clock_.now()) / cost + 1;
  // Added before AdvanceTo, which crosses the retrace start, so the reads count in the frame that
  // ends there.
  counts_.port_reads += polls;
  const Tick start = clock_.now();
  events_.NoteWait(1, start, saw_retrace + cost, EventKind::kWait,
                   static_cast<std::uint32_t>(polls));
  clock_.AdvanceTo(saw_retrace + cost);
  Ended(OperationKind::kRetraceWait, start);
}

// Unlike WaitRetraceStart it does not first wait for the bit to clear, so two calls within one
// retrace can both return in it, each after a single poll.
void Machine::WaitRetraceActive() {
  ++counts_.wait_retrace_active;
  const Tick cost = costs_.port_read;
  const Tick saw_retrace = FirstPollSampling(clock_.now(), cost, true);
  const Tick polls = cost == 0 ? 1 : (saw_retrace - clock_.now()) / cost + 1;
  counts_.port_reads += polls;
  const Tick start = clock_.now();
  events_.NoteWait(1, start, saw_retrace + cost, EventKind::kWait,
                   static_cast<std::uint32_t>(polls));
  clock_.AdvanceTo(saw_retrace + cost);
  Ended(OperationKind::kRetraceWait, start);
}

std::uint8_t Machine::RomGlyphRow(std::uint8_t code, std::uint8_t row) const {
  // The qualifier is needed: the member hides the free function of the same name, and a plain call
  // would recurse.
  return platform::RomGlyphRow(code, row);
}

// Call only while video_writers_ has its full size, as WriteVideoMemory checks; the offset is used
// as an index unchecked.
void Machine::NoteWatchedStore(std::uint16_t offset, Tick start) {
  video_writers_[offset] = static_cast<std::uint8_t>(VideoWriter::kCpuStore);
  events_.NoteVideoStore(offset, start, start + costs_.video_write);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

std::uint8_t Machine::ReadScanCode() {
  // Taken before the clock moves: a retrace during the read lets the sink feed a new byte, which
  // this read must not see.
  const std::uint8_t value = keyboard_.port_value();
  ++counts_.port_reads;
  ++counts_.keyboard_reads;
  const Tick start = clock_.now();
  events_.Note(EventKind::kKeyRead, 1, start, start + costs_.port_read);
  clock_.Advance(costs_.port_read);
  Ended(OperationKind::kKeyRead, start);
  return value;
}

Keystroke Machine::WaitForKey() {
  // The BIOS halts until the keyboard interrupt brings a keystroke; keys arrive at frame
  // boundaries, so time runs on to the next one until the queue holds something.
  ++counts_.key_waits;
  const Tick start = clock_.now();
  // begun is 1 for the first stretch and 0 for later ones, so a wait lasting several frames is
  // noted as begun once. A key already queued returns with no time passed. Otherwise each round
  // ends at a retrace start, where the sink can feed keys or stop the run.
  for (std::uint32_t begun = 1;; begun = 0) {
    if (const auto keystroke = keyboard_.TakeKeystroke()) {
      Ended(OperationKind::kKeyWait, start);
      return *keystroke;
    }
    events_.NoteWait(begun, clock_.now(), clock_.next_retrace_start(), EventKind::kKeyWait);
    clock_.AdvanceTo(clock_.next_retrace_start());
  }
}

// ---------------------------------------------------------------------------------------------
// DOS

std::uint16_t Machine::GetPspSegment() {
  return dos_.psp_segment();
}

DosReply Machine::ResizeProgramBlock(std::uint16_t segment, std::uint16_t paragraphs) {
  const DosReply reply = dos_.Resize(segment, paragraphs);
  // The block list changes only when the request was granted and the reply carries bytes; the
  // program gets the reply either way.
  if (reply.granted && !reply.bytes.empty()) blocks_.Resized(segment, reply.bytes);
  return reply;
}

DosReply Machine::AllocateParagraphs(std::uint16_t paragraphs) {
  const DosReply reply = dos_.Allocate(paragraphs);
  if (reply.granted) blocks_.Handed(BlockOrigin::kDos, reply.segment, reply.bytes);
  return reply;
}

void Machine::WriteErrorLine(std::string_view line) {
  WriteLine(standard_error_, stderr, line);
}

void Machine::ExitProgram(std::uint8_t code) {
  // Thrown rather than returned, so the program's own stack unwinds and its destructors run.
  throw ProgramExit{code};
}

// ---------------------------------------------------------------------------------------------
// Run-time

std::string FormatRuntimeErrorLine(std::uint8_t code, std::source_location caller) {
  std::string_view file = caller.file_name();
  // Cut to the bare file name, after either kind of slash, so the build directory does not change
  // the hash.
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
  for (const char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  // A hash of 12345678h folds to 1234h xor 5678h, which is 444Ch.
  const auto segment = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
  const auto offset = static_cast<std::uint16_t>(caller.line());
  char line[48];
  // The code is padded to three digits, so the text is always 31 characters and fits the buffer.
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", unsigned{code},
                unsigned{segment}, unsigned{offset});
  return line;
}

void Machine::RuntimeError(std::uint8_t code, std::source_location caller) {
  WriteLine(standard_output_, stdout, FormatRuntimeErrorLine(code, caller));
  throw ProgramExit{code};
}

// The default argument captures the program's call site; pass `caller` on, or the error would name
// this file instead.
std::span<std::uint8_t> Machine::HeapAllocate(std::uint16_t size, std::source_location caller) {
  if (auto block = heap_.Allocate(size)) {
    blocks_.Handed(BlockOrigin::kHeap, 0, *block);
    return *block;
  }
  RuntimeError(203, caller);  // heap overflow
}

void Machine::HeapRelease(std::span<std::uint8_t> block, std::uint16_t size,
                          std::source_location caller) {
  // RuntimeError does not return, so a refused release leaves the block on the watched list.
  if (!heap_.Release(block, size)) RuntimeError(204, caller);  // invalid pointer operation
  blocks_.Released(block.data());
}

TimeOfDay Machine::TimeOfDayNow() const {
  constexpr std::uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;
  const TimeOfDay& t = time_of_day_at_start_;
  const std::uint64_t start =
      ((std::uint64_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  const auto elapsed = static_cast<std::uint64_t>(TicksToSeconds(clock_.now()) * 100.0);
  // The remainder carries the clock past midnight: 23:59:59.50 is 8639950 hundredths, and one
  // second later 8640050 leaves 50, or 00:00:00.50.
  std::uint64_t h = (start + elapsed) % kHundredthsPerDay;
  TimeOfDay now;
  now.hundredths = static_cast<std::uint8_t>(h % 100);
  h /= 100;
  now.seconds = static_cast<std::uint8_t>(h % 60);
  h /= 60;
  now.minutes = static_cast<std::uint8_t>(h % 60);
  now.hours = static_cast<std::uint8_t>(h / 60);
  return now;
}

void Machine::SeedRandomFromClock() {
  const TimeOfDay t = TimeOfDayNow();
  // Hundredths since midnight, at most 8639999. The clock is virtual, so the same start time and
  // the same elapsed time give the same seed.
  const std::uint32_t seed =
      ((std::uint32_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  random_.Seed(seed);
}

std::uint16_t Machine::RandomBelow(std::uint16_t n) {
  return random_.Below(n);
}

// The end is inclusive: offset FFF0h with a count of 32 gives FFF0h to 1000Fh. A count of 0 leaves
// the range as constructed.
RunRange Machine::VideoRange(std::uint16_t offset, std::size_t count) {
  RunRange range{RunRange::kVideoMemory};
  // Unwrapped: a move that wraps at 64 KiB ends past FFFFh.
  if (count > 0) range.Widen(offset, static_cast<std::uint32_t>(offset + count - 1));
  return range;
}

// Offsets are relative to the start of the block that holds `data`. Memory in no known block keeps
// kOtherMainMemory and no offsets.
RunRange Machine::MainMemoryRange(const std::uint8_t* data, std::size_t count) const {
  RunRange range{RunRange::kOtherMainMemory};
  // The range lies inside the block or not at all.
  const std::optional<BlockSpot> spot = FindBlockHolding(blocks_.blocks(), data);
  if (!spot) return range;
  range.memory = static_cast<std::int16_t>(spot->index);
  if (count > 0) {
    range.Widen(spot->offset, static_cast<std::uint32_t>(spot->offset + count - 1));
  }
  return range;
}

void Machine::MoveBytes(std::uint16_t source_offset, std::uint16_t destination_offset,
                        std::uint16_t count) {
  auto& memory = video_.memory();
  // A destination that starts inside the source, after its start, is copied from the end.
  const auto distance = static_cast<std::uint16_t>(destination_offset - source_offset);
  // Moving 50 bytes from 100 to 110 gives a distance of 10, below 50, so byte 49 goes first;
  // forwards, the first 10 bytes would repeat. From 100 to 90 the distance wraps to 65526 and the
  // copy runs forwards.
  const bool backwards = distance != 0 && distance < count;
  const Tick start = clock_.now();
  // The whole move is counted up front, so a move that spans a retrace counts in the frame where
  // it began.
  counts_.video_reads += count;
  counts_.video_block_writes += count;
  events_.NoteMove(count, clock_.now(),
                   clock_.now() + (costs_.video_read + costs_.video_block_write) * count,
                   VideoRange(source_offset, count), VideoRange(destination_offset, count));
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t k = backwards ? static_cast<std::uint16_t>(count - 1 - i) : i;
    const std::uint8_t value = memory[static_cast<std::uint16_t>(source_offset + k)];
    clock_.Advance(costs_.video_read);
    memory[static_cast<std::uint16_t>(destination_offset + k)] = value;
    // Byte by byte, as they are written: a frame handed over during the move sees which.
    if (!video_writers_.empty()) {
      video_writers_[static_cast<std::uint16_t>(destination_offset + k)] =
          static_cast<std::uint8_t>(VideoWriter::kBlockMove);
    }
    clock_.Advance(costs_.video_block_write);
  }
  Ended(OperationKind::kBlockMove, start, OperationTarget::kVideoMemory, destination_offset,
        nullptr, count, nullptr, source_offset);
}

void Machine::MoveBytes(std::span<const std::uint8_t> source, std::uint16_t destination_offset) {
  auto& memory = video_.memory();
  const Tick cost = costs_.video_block_write;
  const Tick start = clock_.now();
  counts_.video_block_writes += source.size();
  blocks_.MovedOut(source.data(), source.size());
  events_.NoteMove(static_cast<std::uint32_t>(source.size()), clock_.now(),
                   clock_.now() + cost * source.size(), MainMemoryRange(source.data(), source.size()),
                   VideoRange(destination_offset, source.size()));
  std::size_t done = 0;
  while (done < source.size()) {
    // Split at the next retrace start, so that the frame holds just the bytes written by then.
    std::size_t chunk = source.size() - done;
    if (cost > 0) {
      const Tick until_retrace = clock_.next_retrace_start() - clock_.now();
      // Compared in 64 bits: the bytes left before a retrace can exceed a 32-bit size_t.
      chunk = static_cast<std::size_t>(
          std::min<std::uint64_t>(chunk, (until_retrace + cost - 1) / cost));
    }
    // Offsets wrap at 64 KiB: copy up to the end of the window, then on from offset 0.
    std::size_t copied = 0;
    while (copied < chunk) {
      const auto at = static_cast<std::uint16_t>(destination_offset + done + copied);
      const std::size_t run = std::min(chunk - copied, memory.size() - at);
      std::memcpy(memory.data() + at, source.data() + done + copied, run);
      copied += run;
    }
    // Must come before Advance, which may hand over a frame that shows these writers.
    NoteVideoWriters(static_cast<std::uint16_t>(destination_offset + done), chunk,
                     VideoWriter::kBlockMove);
    done += chunk;
    clock_.Advance(cost * chunk);
  }
  Ended(OperationKind::kBlockMove, start, OperationTarget::kVideoMemory, destination_offset,
        nullptr, static_cast<std::uint32_t>(source.size()), source.data());
}

void Machine::MoveBytes(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
  // The shorter span sets the length; the rest of a longer destination stays as it was.
  const std::size_t count = std::min(source.size(), destination.size());
  blocks_.MovedOut(source.data(), count);
  blocks_.MovedIn(destination.data(), count);
  // Free on the clock, but an event all the same: a picture moved from buffer to buffer.
  events_.NoteMove(static_cast<std::uint32_t>(count), clock_.now(), clock_.now(),
                   MainMemoryRange(source.data(), count),
                   MainMemoryRange(destination.data(), count));
  // An empty span may hold a null pointer, which memmove must not be given even for zero bytes.
  if (count > 0) std::memmove(destination.data(), source.data(), count);
  Ended(OperationKind::kBlockMove, clock_.now(), OperationTarget::kMainMemory, 0,
        destination.data(), static_cast<std::uint32_t>(count), source.data());
}

void Machine::WatchedRead(Tick start, std::uint16_t offset) {
  // Where the CPU's video reads went, kept only while the machine watches: a test a read would
  // be a good part of a plain run's cost.
  if (blocks_.watching()) events_.NoteVideoRead(offset);
  // While blocks are watched, EndedRead sends all reads here, so the operation watch's own
  // starting number is tested again.
  if (operations_ < watch_from_) return;
  Watched(Operation{.number = operations_, .kind = OperationKind::kVideoRead, .start = start,
                    .end = clock_.now(), .target = OperationTarget::kNone,
                    .video_offset = offset});
}

void Machine::Watched(const Operation& operation) {
  // Stop is asked after the operation has taken effect. If it says yes, the throw keeps the result
  // from the caller: a key taken by WaitForKey has left the queue but is not returned.
  if (operation_watch_ != nullptr && operation_watch_->Stop(operation, *this)) {
    // Nothing more is watched: the host may hand the machine's state on without this watch.
    operation_watch_ = nullptr;
    watch_from_ = kNoWatch;
    // Recomputed after watch_from_, which it reads; it stays 1 while blocks are watched.
    read_watch_from_ = ReadWatchFrom();
    throw OperationStop{operation.number};
  }
}

}  // namespace platform
