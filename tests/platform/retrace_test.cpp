#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"

namespace {

using platform::kRetraceTicks;
using platform::kTicksPerFrame;
using platform::Machine;
using platform::Tick;

const Tick kRead = platform::CostTable::Default().port_read;

// Moves the machine's clock to `t` or at most one port read past it, by reading the keyboard
// port, which makes no wait.
void RunUntil(Machine& pc, Tick t) {
  while (pc.now() < t) pc.ReadScanCode();
}

TEST(PlatformRetrace, WaitRetraceStartReturnsAsTheNextRetraceBegins) {
  struct Case {
    const char* when;
    Tick start;
    Tick retrace;  // the retrace start it must return at
  };
  const Case cases[] = {
      {"at power-on", 0, kTicksPerFrame},
      {"mid-frame", kTicksPerFrame + kTicksPerFrame / 2, 2 * kTicksPerFrame},
      {"during a retrace", 2 * kTicksPerFrame + 10, 3 * kTicksPerFrame},
      {"late in a retrace", 3 * kTicksPerFrame + kRetraceTicks - kRead, 4 * kTicksPerFrame},
  };
  for (const Case& c : cases) {
    Machine pc;
    RunUntil(pc, c.start);
    pc.WaitRetraceStart();
    // The first poll that starts inside the retrace sees it and returns when its read is done.
    EXPECT_GE(pc.now(), c.retrace + kRead) << c.when;
    EXPECT_LT(pc.now(), c.retrace + 2 * kRead) << c.when;
  }
}

TEST(PlatformRetrace, NCallsOfWaitRetraceStartTakeNFrames) {
  Machine pc;
  for (int i = 0; i < 144; ++i) pc.WaitRetraceStart();
  EXPECT_EQ(pc.clock().retraces_begun(), 144u);
  EXPECT_EQ(pc.counts().wait_retrace_start, 144u);
}

TEST(PlatformRetrace, WaitRetraceActiveReturnsAfterOneReadDuringARetrace) {
  Machine pc;
  pc.WaitRetraceStart();
  const Tick before = pc.now();
  pc.WaitRetraceActive();
  EXPECT_EQ(pc.now(), before + kRead);
  EXPECT_EQ(pc.clock().retraces_begun(), 1u);
}

TEST(PlatformRetrace, WaitRetraceActiveOutsideARetraceWaitsForTheNext) {
  Machine pc;
  RunUntil(pc, kTicksPerFrame + kRetraceTicks + 100);
  pc.WaitRetraceActive();
  EXPECT_GE(pc.now(), 2 * kTicksPerFrame + kRead);
  EXPECT_LT(pc.now(), 2 * kTicksPerFrame + 2 * kRead);
}

TEST(PlatformRetrace, ARunOfActiveWaitsWithLittleWorkEndsWithinOneRetrace) {
  Machine pc;
  pc.WaitRetraceStart();
  const std::uint64_t retrace = pc.clock().retraces_begun();
  for (int i = 0; i < 55; ++i) pc.WaitRetraceActive();
  EXPECT_EQ(pc.clock().retraces_begun(), retrace);
  EXPECT_TRUE(platform::RetraceActiveAt(pc.now() - kRead));
}

TEST(PlatformRetrace, SlowReadsStillFindTheRetrace) {
  // At a twentieth of the speed a status read takes longer than the retrace lasts.
  for (double speed : {0.05, 0.01}) {
    platform::MachineConfig config;
    config.costs = platform::CostTable::Default().ScaledBy(speed);
    Machine pc(config);
    pc.WaitRetraceStart();
    pc.WaitRetraceActive();
    EXPECT_TRUE(platform::RetraceActiveAt(pc.now() - config.costs.port_read)) << speed;
  }
}

// Keeps the visible bytes of every frame handed over.
class PictureSink : public platform::FrameSink {
 public:
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    pictures.emplace_back(frame.video_memory.begin(), frame.video_memory.begin() + 64'000);
    ticks.push_back(frame.tick);
    return Next::kContinue;
  }
  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<Tick> ticks;
};

TEST(PlatformRetrace, AFrameHoldsWhatWasWrittenBeforeItsRetraceStartAndNothingAfter) {
  PictureSink sink;
  Machine pc({}, &sink);
  pc.SetVideoMode(0x13);
  // Start a whole-screen block transfer 1,000 bytes' time before the first retrace.
  const Tick byte_cost = platform::CostTable::Default().video_block_write;
  RunUntil(pc, kTicksPerFrame - 1000 * byte_cost - kRead);
  const Tick start = pc.now();
  const std::vector<std::uint8_t> picture(64'000, 7);
  pc.MoveBytes(picture, 0);
  pc.WriteVideoMemory(0, 0);  // after the transfer, so after the retrace
  ASSERT_EQ(sink.pictures.size(), 1u);
  EXPECT_EQ(sink.ticks[0], kTicksPerFrame);
  const std::size_t written = (kTicksPerFrame - start + byte_cost - 1) / byte_cost;
  const auto& shown = sink.pictures[0];
  EXPECT_EQ(shown[written - 1], 7);
  EXPECT_EQ(shown[written], 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 7), static_cast<long>(written));
  pc.WaitRetraceStart();
  EXPECT_EQ(sink.pictures[1][0], 0);
  EXPECT_EQ(sink.pictures[1][63'999], 7);
}

TEST(PlatformRetrace, SpeedScalesEveryCostOfTheTable) {
  const auto normal = platform::CostTable::Default();
  for (double speed : {0.5, 2.0, 3.0}) {
    const auto scaled = normal.ScaledBy(speed);
    const std::pair<Tick, Tick> fields[] = {
        {normal.video_read, scaled.video_read},
        {normal.video_write, scaled.video_write},
        {normal.video_block_write, scaled.video_block_write},
        {normal.port_read, scaled.port_read},
        {normal.dac_access, scaled.dac_access},
    };
    for (const auto& [before, after] : fields) {
      EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before) / speed, 0.5) << speed;
    }
  }
}

}  // namespace
