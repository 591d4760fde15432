// The window's own work for one frame: turning video memory and the DAC into texture pixels,
// or scaling the frame into a window-sized buffer. Compared, in the same run, with a plain copy
// of the output's bytes: tools/bench_ratio.sh <this benchmark> BM_CopyTextureBytes for the
// texture's ratios, and each BM_ScaleInto<size> and BM_ScaleIntoWindowCrt<size> against
// BM_CopyWindowBytes<size>.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/outputs/png_writer.h"
#include "host/picture/frame_converter.h"
#include "host/picture/picture_geometry.h"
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

// A plain copy of a window-sized buffer: what presenting it 1:1 cannot go below.
void BM_CopyWindowBytes(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0) * state.range(1));
  std::vector<std::uint32_t> source(count, 0xFF102030u), destination(count);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), count * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyWindowBytes)->Args({640, 480})->Args({1280, 960})->Args({1000, 900});

// The frame scaled into the whole window, letterbox included, plain or with --crt's scanlines.
void ScaleIntoWindow(benchmark::State& state, bool scanlines) {
  platform::Machine& machine = PreparedMachine();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  const host::PictureRect place = host::FitPicture(width, height, true, false);
  host::FrameConverter converter;
  for (auto _ : state) {
    converter.ConvertScaled(machine.CurrentFrame(), pixels.data(), static_cast<std::size_t>(width),
                            width, height, {place.x, place.y, place.width, place.height},
                            scanlines);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

// The window surface's path.
void BM_ScaleIntoWindow(benchmark::State& state) {
  ScaleIntoWindow(state, false);
}
BENCHMARK(BM_ScaleIntoWindow)->Args({640, 480})->Args({1280, 960})->Args({1000, 900});

// The same with --crt: one more row built per source line, from the gap's colour table.
void BM_ScaleIntoWindowCrt(benchmark::State& state) {
  ScaleIntoWindow(state, true);
}
BENCHMARK(BM_ScaleIntoWindowCrt)->Args({640, 480})->Args({1280, 960})->Args({1000, 900});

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
