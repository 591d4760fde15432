// One frame's work of the fire (seeds, filter, stamp, the copy to the display canvas, the
// overlay and the copy to VideoMemory), against a plain copy of 64,000 bytes in the same run.
// Report the ratio of the two times.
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

void BM_FireFrameWork(benchmark::State& state) {
  platform::MachineConfig config;
  config.time_of_day_at_start = {12, 0, 0, 0};
  platform::Machine pc(config);
  cheerfire::CheerFire fire(pc);
  fire.FireStartUp();
  // Let the fire rise to its steady state first, so the filter works on real heat.
  for (int i = 0; i < 200; ++i) fire.ComposeFrame();
  for (auto _ : state) {
    // The 16-frame message cycle passes through every phase: stamps and overlays included.
    fire.ComposeFrame();
    fire.CopyCanvas(fire.DisplayCanvas, cheerfire::VideoMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FireFrameWork);

// The parts, to see where the time goes: the frame without its copy to VideoMemory (all of it
// the program's own work), the seeds and filter, and the copy that the platform makes.
void BM_ComposeFrame(benchmark::State& state) {
  platform::Machine pc;
  cheerfire::CheerFire fire(pc);
  fire.FireStartUp();
  for (int i = 0; i < 200; ++i) fire.ComposeFrame();
  for (auto _ : state) {
    fire.ComposeFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeFrame);

// What the frame would cost if the copy to VideoMemory ran at memcpy speed: the program's own
// work plus a plain copy of the display canvas. Not the program's path; a yardstick for the
// platform's block transfer.
void BM_FireFrameWorkWithPlainCopy(benchmark::State& state) {
  platform::Machine pc;
  cheerfire::CheerFire fire(pc);
  fire.FireStartUp();
  for (int i = 0; i < 200; ++i) fire.ComposeFrame();
  std::vector<std::uint8_t> screen(65'536, 0);
  for (auto _ : state) {
    fire.ComposeFrame();
    std::memcpy(screen.data(), fire.DisplayCanvas.data(), cheerfire::kCanvasBytes);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FireFrameWorkWithPlainCopy);

void BM_SeedAndFilterFire(benchmark::State& state) {
  platform::Machine pc;
  cheerfire::CheerFire fire(pc);
  fire.FireStartUp();
  for (int i = 0; i < 200; ++i) fire.ComposeFrame();
  for (auto _ : state) {
    fire.SeedFire();
    fire.FilterFire();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SeedAndFilterFire);

void BM_CopyCanvasToVideoMemory(benchmark::State& state) {
  platform::Machine pc;
  cheerfire::CheerFire fire(pc);
  fire.FireStartUp();
  for (auto _ : state) {
    fire.CopyCanvas(fire.DisplayCanvas, cheerfire::VideoMemory);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyCanvasToVideoMemory);

}  // namespace
