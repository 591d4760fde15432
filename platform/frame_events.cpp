#include "platform/frame_events.h"

#include <algorithm>

namespace platform {

namespace {

// No operation is of this kind: the first one of a frame always opens a run.
constexpr auto kNoKind = static_cast<EventKind>(kEventKindCount);

// Adds a run timed on the machine's clock, up to `at`, to the frame's list.
void Append(FrameEvents& frame, const EventRun& run, Tick at) {
  if (run.kind == kNoKind) return;
  if (frame.run_count == kMaxEventRuns) {
    frame.capped = true;
    return;
  }
  EventRun& kept = frame.runs[frame.run_count++];
  kept = run;
  kept.begin = run.begin - frame.begin;
  kept.end = std::min(run.end, at) - frame.begin;
}

}  // namespace

EventRecorder::EventRecorder() {
  current_ = &frames_[0];
  finished_ = &frames_[1];
  open_.kind = kNoKind;
}

void EventRecorder::Open(EventKind kind, std::uint32_t count, Tick begin, Tick end) {
  Append(*current_, open_, open_.end);
  open_ = EventRun{kind, count, begin, end, 0, {}, {}};
}

void EventRecorder::EndFrame(Tick at, const FrameCounts& counts) {
  // Only the latest operation can reach past the retrace; its rest belongs to the next frame.
  const bool carried = open_.kind != kNoKind && open_.end > at;
  // The rest is the latest operation's: a move's places, the memories of the others.
  EventRun rest = open_;
  rest.count = 0;
  rest.reads = 0;
  rest.begin = at;
  rest.source = open_.kind == EventKind::kBlockMove ? last_move_.first : RunRange{open_.source.memory};
  rest.target = open_.kind == EventKind::kBlockMove ? last_move_.second : RunRange{open_.target.memory};
  if (carried && IsWait(open_.kind)) waiting_ -= open_.end - at;

  FrameEvents& done = *current_;
  Append(done, open_, at);
  done.length = at - done.begin;
  done.wait_ticks = waiting_;
  done.counts = counts;
  std::swap(current_, finished_);

  FrameEvents& next = *current_;
  next.begin = at;
  next.length = 0;
  next.wait_ticks = 0;
  next.counts = {};
  next.dac_written = {};
  next.run_count = 0;
  next.capped = false;
  next.block_count = 0;
  open_ = carried ? rest : EventRun{kNoKind, 0, at, at, 0, {}, {}};
  waiting_ = carried && IsWait(rest.kind) ? rest.end - at : 0;
}

const FrameEvents& EventRecorder::SoFar(Tick at, const FrameCounts& counts) {
  const FrameEvents& current = *current_;
  so_far_.begin = current.begin;
  so_far_.length = at - current.begin;
  so_far_.wait_ticks = waiting_;
  so_far_.counts = counts;
  so_far_.dac_written = current.dac_written;
  so_far_.run_count = current.run_count;
  so_far_.capped = current.capped;
  so_far_.block_count = current.block_count;
  std::copy_n(current.blocks.begin(), current.block_count, so_far_.blocks.begin());
  std::copy_n(current.runs.begin(), current.run_count, so_far_.runs.begin());
  Append(so_far_, open_, at);
  return so_far_;
}

}  // namespace platform
