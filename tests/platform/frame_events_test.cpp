/*
 * Runs a simulated machine through video, DAC, keyboard and wait calls and checks the event record
 * each frame carries: counts per frame, a time-ordered list of runs, and tick totals. Frames reach
 * the tests through a sink that the machine calls at each retrace, so a test must wait or work
 * past a retrace before it has anything to look at; one test instead asks the machine for its
 * unfinished frame. Run times are relative to their frame's begin. Activity that crosses a retrace
 * is split: its count stays in the frame where it began, and the next frame opens with a run of
 * count 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/machine.h"
#include "tests/support/dac_entry_print.h"

namespace {

using platform::EventKind;
using platform::EventRun;
using platform::FrameEvents;
using platform::kTicksPerFrame;
using platform::Machine;
using platform::Tick;

// The machines here are built with an empty or default configuration, so the expected tick sums
// hold only while that configuration uses this same table.
const platform::CostTable kCosts = platform::CostTable::Default();

// Keeps a copy of every frame's events.
class EventSink : public platform::FrameSink {
 public:
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    frames.push_back(std::make_unique<FrameEvents>(*frame.events));
    return Next::kContinue;
  }
  std::vector<std::unique_ptr<FrameEvents>> frames;
};

// What a run is expected to be, without its times. A count of 0 stands for the rest of something
// begun in an earlier frame.
struct RunShape {
  EventKind kind;
  std::uint32_t count;
};

// Gaps between runs are allowed, overlaps are not. The size check is an ASSERT in a helper, so on
// failure it leaves only this function and the calling test goes on.
void ExpectRuns(const FrameEvents& events, const std::vector<RunShape>& expected) {
  ASSERT_EQ(events.run_list().size(), expected.size());
  Tick previous_end = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const EventRun& run = events.run_list()[i];
    EXPECT_EQ(run.kind, expected[i].kind) << "run " << i;
    EXPECT_EQ(run.count, expected[i].count) << "run " << i;
    EXPECT_GE(run.begin, previous_end) << "run " << i;
    EXPECT_LE(run.begin, run.end) << "run " << i;
    EXPECT_LE(run.end, events.length) << "run " << i;
    previous_end = run.end;
  }
}

TEST(PlatformFrameEvents, AFrameHoldsItsCountsRunsAndTimesAndTheWaitGoesOnIntoTheNext) {
  EventSink sink;
  Machine pc({}, &sink);
  pc.SetVideoMode(0x13);
  for (std::uint16_t x = 0; x < 10; ++x) pc.WriteVideoMemory(x, 7);
  (void)pc.ReadVideoMemory(0);
  pc.WriteVideoMemory(10, 7);  // a read between two writes leaves them one run
  pc.SetDacEntry(3, 1, 2, 3);
  pc.SetDacEntry(200, 1, 2, 3);
  (void)pc.GetDacEntry(3);
  (void)pc.ReadScanCode();
  // Polls up to the retrace at kTicksPerFrame, which hands over the first frame; the poll that
  // sees the retrace finishes in the second.
  pc.WaitRetraceStart();
  pc.SetDacEntry(4, 0, 0, 0);
  pc.WaitRetraceStart();

  ASSERT_EQ(sink.frames.size(), 2u);
  const FrameEvents& first = *sink.frames[0];
  EXPECT_EQ(first.begin, 0u);
  EXPECT_EQ(first.length, kTicksPerFrame);
  EXPECT_EQ(first.counts.video_bytes_written, 11u);
  EXPECT_EQ(first.counts.video_bytes_read, 1u);
  EXPECT_EQ(first.counts.dac_writes, 2u);
  EXPECT_EQ(first.counts.dac_reads, 1u);
  EXPECT_EQ(first.counts.keyboard_reads, 1u);
  EXPECT_GT(first.counts.status_reads, 1000u);  // polled through most of the frame
  EXPECT_EQ(first.counts.waits, 1u);
  // The 12 is eleven writes plus one read, so this relies on both having the same price. The 3 is
  // two DAC writes and one read. The wait's status polls are no part of the work.
  EXPECT_EQ(first.work_ticks(), 12 * kCosts.video_write + 3 * kCosts.dac_access +
                                    kCosts.port_read);
  EXPECT_TRUE(first.DacWritten(3));
  EXPECT_TRUE(first.DacWritten(200));
  EXPECT_FALSE(first.DacWritten(4));
  // Only four runs come of it: the video and DAC reads are counted above but leave no run of their
  // own.
  ExpectRuns(first, {{EventKind::kVideoWrite, 11}, {EventKind::kDacWrite, 2},
                     {EventKind::kKeyRead, 1}, {EventKind::kWait, 1}});
  EXPECT_EQ(first.run_list().back().end, kTicksPerFrame);  // cut at the retrace

  // The second frame begins with the rest of the first one's wait: its last poll's read.
  const FrameEvents& second = *sink.frames[1];
  EXPECT_EQ(second.begin, kTicksPerFrame);
  EXPECT_EQ(second.counts.dac_writes, 1u);
  EXPECT_TRUE(second.DacWritten(4));
  EXPECT_FALSE(second.DacWritten(3));
  ExpectRuns(second, {{EventKind::kWait, 0}, {EventKind::kDacWrite, 1}, {EventKind::kWait, 1}});
  EXPECT_EQ(second.run_list()[0].begin, 0u);
  EXPECT_GT(second.run_list()[0].end, 0u);
  EXPECT_EQ(second.work_ticks(), kCosts.dac_access);
}

TEST(PlatformFrameEvents, ABlockMoveAcrossARetraceIsCountedWhereItBeganAndTimedInBoth) {
  EventSink sink;
  Machine pc({}, &sink);
  pc.SetVideoMode(0x13);
  while (pc.now() < kTicksPerFrame - 1000 * kCosts.video_block_write) (void)pc.ReadScanCode();
  // The clock now stands at most 1,000 block bytes' time before the retrace, so a move of 64,000
  // bytes must cross it.
  const std::vector<std::uint8_t> picture(64'000, 9);
  pc.MoveBytes(picture, 0);
  pc.WaitRetraceStart();

  ASSERT_EQ(sink.frames.size(), 2u);
  const FrameEvents& first = *sink.frames[0];
  const FrameEvents& second = *sink.frames[1];
  EXPECT_EQ(first.counts.block_bytes_moved, 64'000u);
  EXPECT_EQ(second.counts.block_bytes_moved, 0u);
  EXPECT_EQ(first.run_list().back().kind, EventKind::kBlockMove);
  EXPECT_EQ(first.run_list().back().end, kTicksPerFrame);
  ASSERT_FALSE(second.run_list().empty());
  EXPECT_EQ(second.run_list()[0].kind, EventKind::kBlockMove);
  EXPECT_EQ(second.run_list()[0].count, 0u);
  // The carried-over run starts at tick 0 of its frame, so its end is also its duration; the two
  // pieces together must cost exactly one whole move.
  const Tick moved_in_second = second.run_list()[0].end;
  EXPECT_EQ(first.run_list().back().end - first.run_list().back().begin + moved_in_second,
            64'000 * kCosts.video_block_write);
}

TEST(PlatformFrameEvents, TheRunListIsCappedAndSaysSoWhileTheCountsStayWhole) {
  EventSink sink;
  Machine pc({}, &sink);
  pc.SetVideoMode(0x13);
  // Switching between two kinds keeps neighbouring runs from merging, so each pass asks for two
  // runs and the list is full halfway through.
  for (std::uint32_t i = 0; i < platform::kMaxEventRuns; ++i) {
    pc.WriteVideoMemory(static_cast<std::uint16_t>(i), 1);
    pc.SetDacEntry(static_cast<std::uint8_t>(i), 0, 0, 0);
  }
  pc.WaitRetraceStart();
  ASSERT_EQ(sink.frames.size(), 1u);
  const FrameEvents& frame = *sink.frames[0];
  EXPECT_EQ(frame.run_list().size(), platform::kMaxEventRuns);
  EXPECT_TRUE(frame.capped);
  EXPECT_EQ(frame.counts.video_bytes_written, platform::kMaxEventRuns);
  EXPECT_EQ(frame.counts.dac_writes, platform::kMaxEventRuns);
  // The work total, like the counts, includes the accesses made after the list was full.
  EXPECT_EQ(frame.work_ticks(),
            platform::kMaxEventRuns * (kCosts.video_write + kCosts.dac_access));
}

TEST(PlatformFrameEvents, TheLastPictureHoldsTheEventsSinceTheLastRetrace) {
  Machine pc;
  pc.SetVideoMode(0x13);
  pc.WaitRetraceStart();
  pc.SetDacEntry(5, 1, 1, 1);
  // No sink is attached and no second retrace has come, so this is a partial frame.
  const platform::Frame last = pc.CurrentFrame();
  ASSERT_NE(last.events, nullptr);
  EXPECT_EQ(last.events->begin, kTicksPerFrame);
  // Measured from the retrace itself, not from the return of the wait, so the last poll's read is
  // included.
  EXPECT_EQ(last.events->length, pc.now() - kTicksPerFrame);
  EXPECT_EQ(last.events->counts.dac_writes, 1u);
  EXPECT_TRUE(last.events->DacWritten(5));
}

}  // namespace

// A wait for a keystroke has its own kind, apart from the retrace waits' polls, and is counted
// as waiting in every frame it spans; begun once, in its first frame.
TEST(PlatformFrameEvents, AKeyWaitIsItsOwnKindAndWaitsThroughWholeFrames) {
  class KeyAfterTwoFrames : public platform::FrameSink {
   public:
    Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
      frames.push_back(std::make_unique<FrameEvents>(*frame.events));
      // The key has to come from inside the callback, because WaitForKey does not return to the
      // test until there is one. Numbers start at 0, so it arrives as the second frame ends.
      if (frame.number == 1) keyboard.ReceiveScanCode(0x39);  // Space pressed: a keystroke
      return Next::kContinue;
    }
    std::vector<std::unique_ptr<FrameEvents>> frames;
  };
  KeyAfterTwoFrames sink;
  Machine pc({}, &sink);
  (void)pc.WaitForKey();
  pc.WaitRetraceStart();
  ASSERT_GE(sink.frames.size(), 3u);
  ExpectRuns(*sink.frames[0], {{EventKind::kKeyWait, 1}});
  // The wait fills this frame from end to end but began in the one before, hence one run with
  // count 0.
  ExpectRuns(*sink.frames[1], {{EventKind::kKeyWait, 0}});
  EXPECT_EQ(sink.frames[1]->wait_ticks, kTicksPerFrame);
  EXPECT_EQ(sink.frames[0]->counts.waits, 1u);
  EXPECT_EQ(sink.frames[1]->counts.waits, 0u);
  EXPECT_EQ(sink.frames[2]->run_list()[0].kind, EventKind::kWait);  // the retrace wait after it
}
