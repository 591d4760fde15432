// How long the inspector's story of a pinned byte (host/inspector/provenance.h) holds the
// window: a pixel of cheerfire's picture at frame 3,000, told back through video memory, heap2
// and heap1 to its fire cell (four fresh runs), and a cell of heap1 there (two), against a
// plain run of the same program to the same frame in the same run.
#include <benchmark/benchmark.h>

#include "cheerfire/cheerfire.h"
#include "host/inspector/provenance.h"
#include "platform/machine.h"

namespace {

constexpr std::uint64_t kFrame = 3000;

host::RunInputs Inputs() {
  host::RunInputs inputs;
  inputs.program = "cheerfire";
  inputs.entry = &cheerfire::Run;
  inputs.config.time_of_day_at_start = {12, 0, 0, 0};
  inputs.frames = kFrame + 1;
  return inputs;
}

// The operations ended at frame kFrame's handover, from a plain run.
class Handover final : public platform::FrameSink {
 public:
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    operations = frame.operations;
    return frame.number >= kFrame ? Next::kStop : Next::kContinue;
  }
  std::uint64_t operations = 0;
};

std::uint64_t PlainRun() {
  Handover sink;
  platform::MachineConfig config = Inputs().config;
  platform::Machine machine(config, &sink);
  try {
    cheerfire::Run(machine);
  } catch (const platform::HostStop&) {
  }
  return sink.operations;
}

void BM_PlainRunToFrame3000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainRun());
}
BENCHMARK(BM_PlainRunToFrame3000)->Unit(benchmark::kMillisecond);

void BM_FirePixelProvenance(benchmark::State& state) {
  const host::RunInputs inputs = Inputs();
  const std::uint64_t handover = PlainRun();
  const bool video = state.range(0) == 0;
  // A pixel below the messages: 121, 170.
  const host::ByteRef byte{video ? -1 : 0, 170 * 320 + 121};
  for (auto _ : state) {
    const host::Provenance story =
        host::ExplainByte(inputs, byte, handover, true, std::nullopt, {"heap1", "heap2"});
    benchmark::DoNotOptimize(story.lines.size());
  }
}
// 0: the pixel of video memory; 1: the cell of heap1.
BENCHMARK(BM_FirePixelProvenance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
