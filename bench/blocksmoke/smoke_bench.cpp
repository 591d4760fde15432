// The smoke filter against its serial floor, and one whole step's work in WorkBuffer.
//
// The filter is one chain through its running value, so no pass can be quicker than the same
// recurrence over the same offsets reading one byte a pixel: BM_SerialFloor, measured in the
// same run; `tools/bench_ratio.sh <this benchmark> BM_SerialFloor` prints the ratios. The passes
// start from the two pictures a step filters (darkened haze with blocks, then that after one
// pass); BM_LiteralSmokePass is the filter written one offset at a time, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "blocksmoke/block_smoke.h"
#include "platform/machine.h"
#include "tests/blocksmoke/literal_smoke_pass.h"
#include "tests/blocksmoke/work_buffer_fixture.h"

namespace {

constexpr std::uint16_t kNamePosition = 160 * 66;  // frame 67, the 48-cell name: the most blocks

// A machine and the program's state, brought to a busy picture by the first 70 steps, and the
// two pictures a step's filter passes start from: the darkened haze with the name's blocks drawn
// over it, and that after one pass.
class SmokeState : public blocksmoke_testing::WorkBufferFixture {
 public:
  SmokeState() {
    DrawStartFrame();
    for (std::uint16_t s = 0; s < 70; ++s) DrawStep(static_cast<std::uint16_t>(160 * s));
    smoke.DarkenWorkBuffer();
    smoke.DrawCellFrame(kNamePosition);
    before_first_pass.assign(smoke.WorkBuffer.begin(), smoke.WorkBuffer.end());
    smoke.SmokePass();
    before_second_pass.assign(smoke.WorkBuffer.begin(), smoke.WorkBuffer.end());
  }

  std::vector<std::uint8_t> before_first_pass;
  std::vector<std::uint8_t> before_second_pass;
};

// The same running-value recurrence over the same offsets, reading one byte a pixel.
void SerialFloor(std::span<std::uint8_t> b) {
  std::uint8_t* const p = b.data();
  unsigned v = 0;
  for (std::uint32_t o = 320; o < 63'680; ++o) {
    unsigned next = (v + p[o + 9]) >> 2;
    next = next < 100 ? next : 100;
    p[o] = static_cast<std::uint8_t>(next);
    v = next;
  }
}

enum class Picture { kFirstPass, kSecondPass };

// Each pass starts again from the picture a step's pass starts from, so that the clamp sees real
// data and not a buffer saturated by thousands of passes.
template <typename Pass>
void RunPass(benchmark::State& state, Picture picture, Pass pass) {
  SmokeState s;
  const std::vector<std::uint8_t>& start =
      picture == Picture::kFirstPass ? s.before_first_pass : s.before_second_pass;
  for (auto _ : state) {
    state.PauseTiming();
    std::ranges::copy(start, s.smoke.WorkBuffer.begin());
    state.ResumeTiming();
    pass(s);
    benchmark::DoNotOptimize(s.smoke.WorkBuffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 63'360);
}

void BM_SerialFloor(benchmark::State& state) {
  RunPass(state, Picture::kFirstPass, [](SmokeState& s) { SerialFloor(s.smoke.WorkBuffer); });
}
BENCHMARK(BM_SerialFloor);

void BM_SmokePass(benchmark::State& state, Picture picture) {
  RunPass(state, picture, [](SmokeState& s) { s.smoke.SmokePass(); });
}
BENCHMARK_CAPTURE(BM_SmokePass, first_of_step, Picture::kFirstPass);
BENCHMARK_CAPTURE(BM_SmokePass, second_of_step, Picture::kSecondPass);

void BM_LiteralSmokePass(benchmark::State& state, Picture picture) {
  RunPass(state, picture,
          [](SmokeState& s) { blocksmoke_testing::LiteralSmokePass(s.smoke.WorkBuffer); });
}
BENCHMARK_CAPTURE(BM_LiteralSmokePass, first_of_step, Picture::kFirstPass);
BENCHMARK_CAPTURE(BM_LiteralSmokePass, second_of_step, Picture::kSecondPass);

// Darken, the name's 48 blocks, two filter passes and the logo: everything a step does in
// WorkBuffer (the copy to the screen is the platform's, costed in virtual time).
void BM_StepWork(benchmark::State& state) {
  SmokeState s;
  for (auto _ : state) {
    s.DrawStep(kNamePosition);
    benchmark::DoNotOptimize(s.smoke.WorkBuffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StepWork);

}  // namespace
