/*
 * Checks the in-place smoke filter with small pictures worked out by hand, with uniform pictures,
 * and with random ones against a literal version. Each new byte is a quarter of the sum of the
 * previous result and four reads, capped at 100, for rows 1 to 198. Read offsets wrap at 16 bits,
 * and some reads meet bytes already rewritten in the same pass, so the order of the loop is part
 * of the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "blocksmoke/block_smoke.h"
#include "tests/blocksmoke/literal_smoke_pass.h"
#include "tests/blocksmoke/work_buffer_fixture.h"

namespace {

using blocksmoke_testing::LiteralSmokePass;
using blocksmoke_testing::WorkBufferFixture;

struct Pixel {
  std::uint32_t x, y;
  std::uint8_t value;
};

struct FilterCase {
  const char* name;
  std::function<void(WorkBufferFixture&)> setup;
  std::vector<Pixel> expected;
};

TEST(BlockSmokeFilter, KnownPicturesComeOutAsExpected) {
  // In the first case (0, 1) sums three 63s, 189 / 4 = 47, and (1, 1) gives (47 + 189) / 4 = 59.
  // At (3, 1) the -3 tap meets the 47 just written and the scattered tap falls outside the block:
  // (62 + 63 + 63 + 47) / 4 = 58. In the second, (192, 25) is offset 8,192, and 8 times that wraps
  // to 0.
  const FilterCase cases[] = {
      {"one block of 63 at the top left",
       [](WorkBufferFixture& f) { f.FillRect(0, 0, 20, 20, 63); },
       {{0, 1, 47}, {1, 1, 59}, {2, 1, 62}, {3, 1, 58}, {0, 0, 63}, {19, 0, 63}, {20, 0, 0}}},
      // Reads that land on a single marked byte: nothing else in the picture is lit.
      {"the scattered tap of (192, 25) reads offset 0",
       [](WorkBufferFixture& f) { f.buffer()[0] = 255; },
       {{192, 25, 63}, {191, 25, 0}}},
      {"the scattered tap of (0, 25) reads offset 64,000, the band",
       [](WorkBufferFixture& f) { f.buffer()[64'000] = 200; },
       {{0, 25, 50}, {319, 24, 0}}},
      {"the +9 tap of (319, 1) reads (8, 2)",
       [](WorkBufferFixture& f) { f.buffer()[320 * 2 + 8] = 255; },
       {{319, 1, 63}, {318, 1, 0}}},
      {"the -3 tap of (0, 1) reads (317, 0)",
       [](WorkBufferFixture& f) { f.buffer()[317] = 200; },
       {{0, 1, 50}, {1, 1, 12}, {2, 1, 3}}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    WorkBufferFixture f;
    c.setup(f);
    f.smoke.SmokePass();
    for (const Pixel& p : c.expected) {
      EXPECT_EQ(f.At(p.x, p.y), p.value) << "at (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST(BlockSmokeFilter, ZerosStayZeroEverywhere) {
  WorkBufferFixture f;
  f.smoke.SmokePass();
  for (std::uint32_t o = 0; o < 65'536; ++o) ASSERT_EQ(f.buffer()[o], 0) << o;
}

TEST(BlockSmokeFilter, AllBrightClampsAtOneHundredAndLeavesRowsZeroAndOneNinetyNine) {
  WorkBufferFixture f;
  std::fill_n(f.buffer().begin(), 64'000, std::uint8_t{255});
  f.smoke.SmokePass();
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      // Reads from the zero band do not spoil the clamp: even with two taps there, 100 + 255 + 100
      // = 455, and 455 / 4 is 113, still above 100.
      ASSERT_EQ(f.At(x, y), (y == 0 || y == 199) ? 255 : 100) << x << ", " << y;
    }
  }
  for (std::uint32_t o = 64'000; o < 65'536; ++o) ASSERT_EQ(f.buffer()[o], 0) << o;
}

// Random pictures, the band included, through two passes in a row: every byte must match the
// literal filter, which catches any reordering of the in-place reads.
TEST(BlockSmokeFilter, MatchesTheLiteralFilterByteForByte) {
  // The fixed seed repeats the same pictures on every run, so a failing offset can be reproduced.
  std::mt19937 random(20'261'220);
  // From saturating through the clamp's edge to never clamping.
  for (const unsigned top : {255u, 160u, 120u, 80u, 67u, 63u, 31u}) {
    SCOPED_TRACE(top);
    WorkBufferFixture f;
    std::uniform_int_distribution<unsigned> value(0, top);
    for (std::uint8_t& byte : f.buffer()) byte = static_cast<std::uint8_t>(value(random));
    // The copy must be taken before the first pass so that both filters start from the same bytes.
    std::vector<std::uint8_t> expected(f.buffer().begin(), f.buffer().end());
    // The second pass starts from filtered bytes, with rows 0 and 199 and the band still random.
    for (int pass = 0; pass < 2; ++pass) {
      f.smoke.SmokePass();
      LiteralSmokePass(expected);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), f.buffer().begin()))
          << "first difference at offset "
          << std::mismatch(expected.begin(), expected.end(), f.buffer().begin()).first -
                 expected.begin()
          << " after pass " << pass + 1;
    }
  }
}

}  // namespace
