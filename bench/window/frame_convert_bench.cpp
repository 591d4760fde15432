// The window's own work for one frame: turning video memory and the DAC into texture pixels.
// Compared, in the same run, with a plain copy of the texture's 256,000 bytes; run
// tools/bench_ratio.sh <this benchmark> BM_CopyTextureBytes for the ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/png_writer.h"
#include "host/frame_converter.h"
#include "platform/machine.h"

namespace {

platform::Machine& PreparedMachine() {
  static platform::Machine machine;
  static const bool prepared = [] {
    machine.SetVideoMode(0x13);
    for (std::uint32_t i = 0; i < 64'000; ++i) {
      machine.video().memory()[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    }
    return true;
  }();
  (void)prepared;
  return machine;
}

void BM_CopyTextureBytes(benchmark::State& state) {
  std::vector<std::uint32_t> source(64'000, 0xFF102030u), destination(64'000);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyTextureBytes);

void BM_ConvertFrameSamePalette(benchmark::State& state) {
  platform::Machine& machine = PreparedMachine();
  std::vector<std::uint32_t> pixels(64'000);
  host::FrameConverter converter;
  for (auto _ : state) {
    converter.Convert(machine.CurrentFrame(), pixels.data(), 320);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertFrameSamePalette);

// cheerfire's fade and bannershow's morph change the DAC every frame.
void BM_ConvertFrameNewPalette(benchmark::State& state) {
  platform::Machine& machine = PreparedMachine();
  std::vector<std::uint32_t> pixels(64'000);
  host::FrameConverter converter;
  std::uint8_t level = 0;
  for (auto _ : state) {
    state.PauseTiming();
    machine.video().SetDac(1, level, level, level);
    ++level;
    state.ResumeTiming();
    converter.Convert(machine.CurrentFrame(), pixels.data(), 320);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertFrameNewPalette);

// The PNG output's conversion, which widens the whole palette for every frame.
void BM_FrameToRgbForPng(benchmark::State& state) {
  platform::Machine& machine = PreparedMachine();
  for (auto _ : state) {
    auto rgb = host::FrameToRgb(machine.CurrentFrame());
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_FrameToRgbForPng);

}  // namespace
