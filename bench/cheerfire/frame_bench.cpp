// One frame's work of the fire (seeds, filter, stamp, the copy to the display canvas, the
// overlay and the copy to VideoMemory), against a plain copy of 64,000 bytes in the same run.
// tools/bench_ratio.sh <this benchmark> BM_Copy64000Bytes reports the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cheerfire/cheerfire.h"

namespace {

void BM_Copy64000Bytes(benchmark::State& state) {
  std::vector<std::uint8_t> source(64'000, 1), target(64'000, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.data());
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64'000);
}
BENCHMARK(BM_Copy64000Bytes);

// A fire started up and left to rise to its steady state, so the filter works on real heat.
struct WarmFire {
  WarmFire() : pc(Config()), fire(pc) {
    fire.FireStartUp();
    for (int i = 0; i < 200; ++i) fire.ComposeFrame();
  }
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.time_of_day_at_start = {12, 0, 0, 0};
    return config;
  }
  platform::Machine pc;
  cheerfire::CheerFire fire;
};

void BM_FireFrameWork(benchmark::State& state) {
  WarmFire warm;
  for (auto _ : state) {
    // The 16-frame message cycle passes through every phase: stamps and overlays included.
    warm.fire.ComposeFrame();
    warm.fire.CopyCanvas(warm.fire.DisplayCanvas, cheerfire::VideoMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FireFrameWork);

// The parts, to see where the time goes: the frame without its copy to VideoMemory (all of it
// the program's own work), the seeds and filter, and the copy that the platform makes.
void BM_ComposeFrame(benchmark::State& state) {
  WarmFire warm;
  for (auto _ : state) {
    warm.fire.ComposeFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeFrame);

void BM_SeedAndFilterFire(benchmark::State& state) {
  WarmFire warm;
  for (auto _ : state) {
    warm.fire.SeedFire();
    warm.fire.FilterFire();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SeedAndFilterFire);

void BM_CopyCanvasToVideoMemory(benchmark::State& state) {
  WarmFire warm;
  for (auto _ : state) {
    warm.fire.CopyCanvas(warm.fire.DisplayCanvas, cheerfire::VideoMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyCanvasToVideoMemory);

}  // namespace
