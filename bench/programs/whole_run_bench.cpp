// Whole headless runs of blocksmoke and cheerfire, 300 frames each, and of bannershow's show up
// to its closing line (1,000 frames: its stores, moves, burns, morph and squeeze), as the host
// makes them
// (a fresh machine, a sink that takes every frame and stops at the limit), with the machine
// watching the programs' blocks (the /1 variants, as --events and a live screen ask for) and
// without (/0, a plain headless run), against a plain copy of 64,000 bytes in the same run.
//
// The same source builds against a tree whose machine cannot watch blocks: there /1 is /0, so
// bench/programs/compare_heads.sh can measure this tree against another one's head.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "platform/machine.h"

namespace {

constexpr std::uint64_t kFrames = 300;

class StopAfter : public platform::FrameSink {
 public:
  explicit StopAfter(std::uint64_t frames) : frames_(frames) {}
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    benchmark::DoNotOptimize(frame.video_memory.data());
    return frame.number + 1 >= frames_ ? Next::kStop : Next::kContinue;
  }

 private:
  std::uint64_t frames_;
};

void RunProgram(void (*entry)(platform::Machine&), bool watch, std::uint64_t frames = kFrames) {
  platform::MachineConfig config;
  config.time_of_day_at_start = {12, 0, 0, 0};
#if __has_include("platform/memory_blocks.h")
  config.watch_blocks = watch;
#else
  (void)watch;
#endif
  StopAfter sink(frames);
  platform::Machine machine(config, &sink);
  try {
    entry(machine);
  } catch (const platform::HostStop&) {
  } catch (const platform::ProgramExit&) {
  }
}

void BM_Copy64000Bytes(benchmark::State& state) {
  std::vector<std::uint8_t> source(64'000, 1), target(64'000, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.data());
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy64000Bytes);

void BM_BlocksmokeRun(benchmark::State& state) {
  for (auto _ : state) RunProgram(&blocksmoke::Run, state.range(0) != 0);
}
BENCHMARK(BM_BlocksmokeRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheerfireRun(benchmark::State& state) {
  for (auto _ : state) RunProgram(&cheerfire::Run, state.range(0) != 0);
}
BENCHMARK(BM_CheerfireRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BannershowRun(benchmark::State& state) {
  for (auto _ : state) RunProgram(&bannershow::Run, state.range(0) != 0, 1'000);
}
BENCHMARK(BM_BannershowRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
