/*
 * Exercises the machine's memory, exit, heap, random and byte-moving services as a program would
 * call them. The program's own block holds all conventional memory at first, so it must be shrunk
 * before anything can be allocated. A refused memory request comes back in the reply, while a
 * program exit or a failed heap request leaves by an exception carrying the exit code. Moves are
 * checked for their bytes and for the ticks they add to the machine's clock.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <regex>
#include <string>

#include "platform/machine.h"

namespace {

using platform::Machine;
using platform::MachineConfig;

MachineConfig WithMemory(std::uint32_t kib) {
  MachineConfig config;
  config.conventional_memory_kib = kib;
  return config;
}

TEST(PlatformDos, ResizeThenAllocateGivesARealBlockOfTheAskedSize) {
  Machine pc;
  const std::uint16_t psp = pc.GetPspSegment();
  EXPECT_TRUE(pc.ResizeProgramBlock(psp, 2501).granted);
  const platform::DosReply block = pc.AllocateParagraphs(4096);
  ASSERT_TRUE(block.granted);
  EXPECT_EQ(block.bytes.size(), 65'536u);
  // Strictly greater, because the new block's control block takes the paragraph right after the
  // shrunk program.
  EXPECT_GT(block.segment, psp + 2501);
  block.bytes[65'535] = 1;  // the sanitizer build checks the block really is that large
}

TEST(PlatformDos, RefusalsAreVisibleToTheCaller) {
  struct Case {
    std::uint32_t kib;
    bool resize;
    bool allocate;
  };
  // 2,501 + 4,096 paragraphs and a control block before each: 105,584 bytes.
  const Case cases[] = {{640, true, true},
                        {104, true, true},
                        {103, true, false},
                        {39, false, false},
                        {0, false, false}};
  for (const Case& c : cases) {
    Machine pc(WithMemory(c.kib));
    EXPECT_EQ(pc.ResizeProgramBlock(pc.GetPspSegment(), 2501).granted, c.resize) << c.kib;
    const platform::DosReply reply = pc.AllocateParagraphs(4096);
    EXPECT_EQ(reply.granted, c.allocate) << c.kib;
    if (!reply.granted) {
      // A refused reply carries no bytes, so a caller has to look at `granted` before writing.
      EXPECT_TRUE(reply.bytes.empty());
    }
  }
}

TEST(PlatformDos, WithoutTheResizeTheProgramHoldsAllMemory) {
  Machine pc;
  const platform::DosReply reply = pc.AllocateParagraphs(4096);
  EXPECT_FALSE(reply.granted);
  // Nothing is left over for even a smaller request.
  EXPECT_EQ(reply.largest_available, 0);
}

TEST(PlatformDos, ExitProgramUnwindsWithTheCode) {
  Machine pc;
  try {
    pc.ExitProgram(42);
    // Reached only if the call comes back; the exit has to leave by the exception.
    FAIL() << "ExitProgram returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 42);
  }
}

TEST(PlatformRuntime, AHeapRequestThatCannotBeMetPrintsOneLineAndEndsWith203) {
  std::string out;
  MachineConfig config;
  // The first block leaves at most 36,000 bytes, too few for a second of the same size.
  config.heap_bytes = 100'000;
  // The machine writes through this pointer, so `out` is declared before it and outlives it.
  config.standard_output = &out;
  Machine pc(config);
  const auto first = pc.HeapAllocate(64'000);
  EXPECT_EQ(first.size(), 64'000u);
  try {
    pc.HeapAllocate(64'000);
    FAIL() << "HeapAllocate returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 203);
  }
  EXPECT_TRUE(
      std::regex_match(out, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << out;
}

TEST(PlatformRuntime, ReleasedHeapBlocksCanBeHadAgain) {
  MachineConfig config;
  // Exactly two blocks' worth, so the last request can be met only from released memory.
  config.heap_bytes = 128'000;
  Machine pc(config);
  const auto a = pc.HeapAllocate(64'000);
  const auto b = pc.HeapAllocate(64'000);
  pc.HeapRelease(a, 64'000);
  pc.HeapRelease(b, 64'000);
  EXPECT_EQ(pc.HeapAllocate(64'000).size(), 64'000u);
}

TEST(PlatformRuntime, RandomBelowIsUniformOverItsRange) {
  MachineConfig config;
  // A fixed time gives a fixed seed, so the counts are the same in each test run.
  config.time_of_day_at_start = {12, 34, 56, 78};
  Machine pc(config);
  pc.SeedRandomFromClock();
  std::array<int, 5> counts{};
  constexpr int kDraws = 100'000;
  for (int i = 0; i < kDraws; ++i) {
    const auto r = pc.RandomBelow(5);
    // Checked before the value is used as an index, since 5 would lie past the end of `counts`.
    ASSERT_LT(r, 5);
    ++counts[r];
  }
  for (int count : counts) EXPECT_NEAR(count, kDraws / 5, 700);  // about 5 standard deviations
}

TEST(PlatformRuntime, TheSeedComesFromTheTimeOfDay) {
  auto draws = [](platform::TimeOfDay time) {
    MachineConfig config;
    config.time_of_day_at_start = time;
    Machine pc(config);
    pc.SeedRandomFromClock();
    // With 32 draws below 1000, two different seeds are very unlikely to give equal lists by
    // chance.
    std::array<std::uint16_t, 32> values{};
    for (auto& v : values) v = pc.RandomBelow(1000);
    return values;
  };
  EXPECT_EQ(draws({1, 2, 3, 4}), draws({1, 2, 3, 4}));
  EXPECT_NE(draws({1, 2, 3, 4}), draws({1, 2, 3, 5}));
}

TEST(PlatformRuntime, MoveBytesWithinVideoMemoryIsCorrectForOverlapBothWays) {
  struct Case {
    std::uint16_t source;
    std::uint16_t destination;
  };
  // The last two pairs overlap across the end of the window: 20 bytes from 65,530 run on to offset
  // 13, and the destination starts at 4.
  const Case cases[] = {{100, 110}, {110, 100}, {100, 100}, {65'530, 4}, {4, 65'530}};
  for (const Case& c : cases) {
    Machine pc;
    auto& memory = pc.video().memory();
    // Multiplying by 7 repeats only after 256 bytes, so a byte copied from a nearby wrong offset
    // shows up.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
    const auto before = memory;
    const platform::Tick start = pc.now();
    pc.MoveBytes(c.source, c.destination, 20);
    for (std::uint16_t k = 0; k < 20; ++k) {
      // The sum is an int, so the cast does the wrapping: 65,530 + 19 becomes 13.
      EXPECT_EQ(memory[static_cast<std::uint16_t>(c.destination + k)],
                before[static_cast<std::uint16_t>(c.source + k)])
          << c.source << "->" << c.destination << " at " << k;
    }
    const auto costs = platform::CostTable::Default();
    // The charge is per byte, whatever the direction, and is due even when source and destination
    // are the same.
    EXPECT_EQ(pc.now() - start, 20 * (costs.video_read + costs.video_block_write));
  }
}

TEST(PlatformRuntime, MoveBytesIntoVideoMemoryWrapsAtTheEndOfTheWindow) {
  Machine pc;
  std::array<std::uint8_t, 10> bytes{};
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  const platform::Tick start = pc.now();
  // Four bytes fit before the end and six go on from offset 0, so offset 6 stays untouched. Only
  // the writes are charged, as the source is main memory.
  pc.MoveBytes(bytes, 65'532);
  const auto& memory = pc.video().memory();
  EXPECT_EQ(memory[65'532], 1);
  EXPECT_EQ(memory[65'535], 4);
  EXPECT_EQ(memory[0], 5);
  EXPECT_EQ(memory[5], 10);
  EXPECT_EQ(memory[6], 0);
  EXPECT_EQ(pc.now() - start, 10 * platform::CostTable::Default().video_block_write);
}

TEST(PlatformRuntime, MoveBytesInMainMemoryIsCorrectForOverlapBothWaysAndFree) {
  for (const int shift : {3, -3}) {
    std::array<std::uint8_t, 16> bytes{};
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    Machine pc;
    // Both directions use the ranges starting at 2 and 5, which share five of their eight bytes
    // and stay within the array.
    const std::size_t from = shift > 0 ? 2 : 5;
    const std::size_t to = static_cast<std::size_t>(static_cast<int>(from) + shift);
    pc.MoveBytes(std::span<const std::uint8_t>(bytes).subspan(from, 8),
                 std::span<std::uint8_t>(bytes).subspan(to, 8));
    // Each byte started out equal to its index, so the moved ones must still tell their old place.
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(bytes[to + k], from + k) << shift;
    EXPECT_EQ(pc.now(), 0u);
  }
}

}  // namespace
