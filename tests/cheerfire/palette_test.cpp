#include <gtest/gtest.h>

#include <vector>

#include "tests/cheerfire/cheerfire_fixtures.h"
#include "tests/support/dac_entry_print.h"

namespace {

using cheerfire::CheerFire;
using platform::DacEntry;
using platform::Machine;

struct DacWrite {
  std::uint8_t index;
  DacEntry stored;
  platform::Tick at;
};

class DacRecorder : public platform::MachineProbe {
 public:
  void OnDacWrite(std::uint8_t index, DacEntry stored, platform::Tick at) override {
    writes.push_back({index, stored, at});
  }
  std::vector<DacWrite> writes;
};

TEST(CheerfirePalette, FirePaletteHoldsTheEntriesOfItsSevenRamps) {
  struct Case {
    int index;
    DacEntry colour;
  };
  const Case cases[] = {
      // The first and last entry of each ramp.
      {0, {0, 0, 0}},
      {4, {0, 0, 0}},
      {5, {0, 0, 0}},
      {9, {0, 0, 6}},
      {10, {0, 0, 6}},
      {45, {41, 0, 1}},
      {46, {43, 0, 0}},
      {75, {61, 27, 9}},
      {76, {63, 30, 10}},
      {85, {63, 59, 10}},
      {86, {63, 60, 10}},
      {149, {63, 62, 62}},
      {150, {63, 63, 63}},
      {255, {63, 47, 12}},
      // Inside the ramps.
      {6, {0, 0, 1}},
      {7, {0, 0, 3}},
      {8, {0, 0, 4}},
      {16, {7, 0, 5}},
      {60, {51, 13, 4}},
      {80, {63, 43, 10}},
      {100, {63, 60, 21}},
      {200, {63, 56, 39}},
      // Flooring instead of truncating toward zero would give (0,0,5), (41,0,0), (63,46,11)
      // for 10, 45 and 255 above; a weight starting at 0 would give (5,0,6), (43,0,0) and
      // (63,63,63) for these three.
      {15, {6, 0, 6}},
      {47, {43, 1, 0}},
      {152, {63, 63, 62}},
  };
  Machine pc;
  pc.SetVideoMode(0x13);
  CheerFire fire(pc);
  DacRecorder recorder;
  pc.set_probe(&recorder);
  fire.LoadFirePalette();
  for (const Case& c : cases) {
    EXPECT_EQ(pc.GetDacEntry(static_cast<std::uint8_t>(c.index)), c.colour) << c.index;
  }
  // Seven ramps in table order: every entry written once, from 0 up to 255.
  ASSERT_EQ(recorder.writes.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(recorder.writes[i].index, i);
}

TEST(CheerfirePalette, RampsWriteTheirEntriesInOrderOrNothing) {
  struct Case {
    const char* name;
    std::int16_t first, last, r0, g0, b0, r1, g1, b1;
    std::vector<DacEntry> written;  // entries first, first + 1, ...
  };
  const Case cases[] = {
      // Span 4 divides 256: the weight ends at 257 and the end colour is reached.
      {"span four",
       5,
       9,
       0,
       0,
       0,
       0,
       0,
       6,
       {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {0, 0, 4}, {0, 0, 6}}},
      // Falling to 0 from 63: flooring would end at -1, whose low six bits are 63.
      {"falling span four",
       20,
       24,
       63,
       40,
       9,
       0,
       0,
       0,
       {{63, 40, 9}, {48, 30, 7}, {32, 20, 5}, {16, 10, 3}, {0, 0, 0}}},
      {"first after last", 9, 5, 0, 0, 0, 63, 63, 63, {}},
      // One entry: no span to divide by; it gets the start colour, as every first entry does.
      {"one entry", 7, 7, 10, 20, 30, 63, 0, 0, {{10, 20, 30}}},
  };
  for (const Case& c : cases) {
    Machine pc;
    pc.SetVideoMode(0x13);
    const platform::Palette before = pc.video().palette();
    CheerFire fire(pc);
    DacRecorder recorder;
    pc.set_probe(&recorder);
    fire.RampPalette(c.first, c.last, c.r0, c.g0, c.b0, c.r1, c.g1, c.b1);
    ASSERT_EQ(recorder.writes.size(), c.written.size()) << c.name;
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      EXPECT_EQ(recorder.writes[i].index, c.first + static_cast<int>(i)) << c.name;
      EXPECT_EQ(recorder.writes[i].stored, c.written[i]) << c.name << " entry " << i;
    }
    if (c.written.empty()) {
      EXPECT_EQ(pc.video().palette(), before) << c.name;
    }
  }
}

TEST(CheerfirePalette, FadeBrightensToWhiteThenDarkensToBlackOnePassPerRetrace) {
  Machine pc;
  pc.SetVideoMode(0x13);
  CheerFire fire(pc);
  fire.LoadFirePalette();
  const std::uint64_t waits_before = pc.counts().wait_retrace_start;
  DacRecorder recorder;
  pc.set_probe(&recorder);
  fire.FadeOutPalette();

  EXPECT_EQ(pc.counts().wait_retrace_start - waits_before, 128u);
  ASSERT_EQ(recorder.writes.size(), 128u * 256u);
  // Pass p is the writes 256 p to 256 p + 255, all made within the frame after its own wait.
  auto pass_write = [&](int pass, int index) {
    return recorder.writes[static_cast<std::size_t>(pass * 256 + index)];
  };
  const platform::Tick first_frame = pass_write(0, 0).at / platform::kTicksPerFrame;
  for (int pass = 0; pass < 128; ++pass) {
    for (const int index : {0, 255}) {
      EXPECT_EQ(pass_write(pass, index).index, index);
      EXPECT_EQ(pass_write(pass, index).at / platform::kTicksPerFrame,
                first_frame + static_cast<platform::Tick>(pass))
          << pass;
    }
  }

  // The number of brighten passes after which an entry first is white.
  auto white_after = [&](int index) {
    for (int pass = 0; pass < 64; ++pass) {
      if (pass_write(pass, index).stored == (DacEntry{63, 63, 63})) return pass + 1;
    }
    return 0;
  };
  EXPECT_EQ(white_after(0), 63);    // from black
  EXPECT_EQ(white_after(255), 51);  // from (63, 47, 12): blue needs 51 steps
  EXPECT_EQ(white_after(150), 1);   // already white; the pass writes it back
  EXPECT_EQ(pass_write(0, 0).stored, (DacEntry{1, 1, 1}));
  EXPECT_EQ(pass_write(50, 255).stored, (DacEntry{63, 63, 63}));
  EXPECT_EQ(pass_write(49, 255).stored, (DacEntry{63, 63, 62}));

  for (int index = 0; index < 256; ++index) {
    // All white after the brighten phase; the first darken pass changes nothing visible.
    EXPECT_EQ(pass_write(63, index).stored, (DacEntry{63, 63, 63})) << index;
    EXPECT_EQ(pass_write(64, index).stored, (DacEntry{63, 63, 63})) << index;
    EXPECT_EQ(pass_write(65, index).stored, (DacEntry{62, 62, 62})) << index;
    EXPECT_EQ(pass_write(127, index).stored, (DacEntry{0, 0, 0})) << index;
  }
  for (const DacEntry& entry : pc.video().palette()) EXPECT_EQ(entry, (DacEntry{0, 0, 0}));
}

}  // namespace
