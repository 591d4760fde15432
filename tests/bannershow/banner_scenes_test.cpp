// The banner table and its three scenes: where the banner stands after each, what they leave
// alone, and the order and count of the morph's DAC writes and waits.

#include <gtest/gtest.h>

#include <vector>

#include "bannershow/bannershow.h"
#include "tests/bannershow/screen_helpers.h"
#include "tests/support/dac_entry_print.h"

namespace {

using bannershow::BannerShow;
using bannershow_testing::FillWithPattern;
using bannershow_testing::Pixel;
using bannershow_testing::Snapshot;

// Both ends belong to the band, so it is 90 columns wide, one for each banner column: banner
// column c stands at screen column 110 + c, and 89 lands on 199.
constexpr unsigned kBandLeft = 110, kBandRight = 199;

bool InBand(unsigned x) {
  return x >= kBandLeft && x <= kBandRight;
}

// A machine whose band (rows 0-199 and the rows past the picture) is 0, as the mode set leaves
// it, while the columns beside it hold a pattern that must survive the scenes.
void ClearBandOnPattern(platform::Machine& machine) {
  // The pattern must go in first: it covers the band too, and the loop below then blanks only
  // columns 110 to 199.
  FillWithPattern(machine);
  auto& memory = machine.video().memory();
  // Runs over all 65,536 bytes, not just the 64,000 visible ones, so the band is also blank in row
  // 200 and in what follows it, up to the partial row 204.
  for (std::uint32_t o = 0; o < memory.size(); ++o) {
    if (InBand(o % 320)) memory[o] = 0;
  }
}

TEST(BannershowBanner, TableHoldsAFieldOf143WithACrossOf70ColumnByColumn) {
  struct Case {
    int column, row;
    std::uint8_t colour;
  };
  // The probes sit on both sides of the cross's edges: the upright bar takes columns 27 to 41, the
  // crossbar rows 15 to 27, and the field shows again at column 42 and row 28.
  const std::vector<Case> cases = {
      {26, 0, 143}, {27, 0, 70},  {41, 41, 70}, {42, 0, 143},  {0, 14, 143},
      {0, 15, 70},  {89, 27, 70}, {0, 28, 143}, {89, 41, 143}, {89, 0, 143},
  };
  platform::Machine machine;
  BannerShow show(machine);
  show.BuildBanner();
  for (const Case& c : cases) {
    EXPECT_EQ(show.BannerEntry(c.column, c.row), c.colour) << c.column << "," << c.row;
    // Stored column by column: entry (x, y) is element x * 42 + y.
    EXPECT_EQ(show.BannerTable[static_cast<std::size_t>(c.column * 42 + c.row)], c.colour);
  }
  int cross = 0;
  for (const std::uint8_t entry : show.BannerTable) cross += entry == 70 ? 1 : 0;
  // Upright bar plus crossbar, less the 15 x 13 square they share and which would be counted
  // twice: 630 + 1170 - 195 = 1605. The total catches stray cross entries that the ten probes
  // miss.
  EXPECT_EQ(cross, 15 * 42 + 13 * 90 - 15 * 13);
}

TEST(BannershowBanner, FirstScrollStepPutsBannerRowZeroOnScreenRow199Only) {
  platform::Machine machine;
  ClearBandOnPattern(machine);
  // Taken before the banner is built, so a build that drew on the screen would fail the comparison
  // as well.
  const auto before = Snapshot(machine);
  BannerShow show(machine);
  show.BuildBanner();
  show.ScrollBannerStep(0);
  const auto after = Snapshot(machine);
  for (std::uint32_t o = 0; o < after.size(); ++o) {
    const unsigned x = o % 320, y = o / 320;
    // InBand is tested before the subtraction, which is unsigned and would wrap for a column left
    // of 110.
    const std::uint8_t expected =
        y == 199 && InBand(x) ? show.BannerEntry(static_cast<int>(x - kBandLeft), 0) : before[o];
    ASSERT_EQ(after[o], expected) << x << "," << y;
  }
}

TEST(BannershowBanner, ScrollLeavesTheBannerOnRows158To199AndRow157Blank) {
  platform::Machine machine;
  ClearBandOnPattern(machine);
  const auto before = Snapshot(machine);
  BannerShow show(machine);
  show.BuildBanner();
  show.ScrollBannerIn();
  EXPECT_EQ(machine.counts().wait_retrace_active, 0u);
  const auto after = Snapshot(machine);
  for (std::uint32_t o = 0; o < after.size(); ++o) {
    const unsigned x = o % 320, y = o / 320;
    std::uint8_t expected = before[o];
    // 42 rows, screen row 158 holding banner row 0 and row 199 holding row 41. Band rows above
    // must still match the blank snapshot, so a trail left by the scroll fails.
    if (InBand(x) && y >= 158 && y <= 199) {
      expected = show.BannerEntry(static_cast<int>(x - kBandLeft), static_cast<int>(y - 158));
    }
    ASSERT_EQ(after[o], expected) << x << "," << y;
  }
}

TEST(BannershowBanner, RaiseLeavesTheBannerOnTopAndBandRow200InEveryRowBelow) {
  struct Case {
    const char* name;
    bool patterned_row_200;
  };
  // With row 200 blank, rows cleared to 0 and rows filled from row 200 look the same; the
  // patterned case tells them apart.
  for (const Case c : {Case{"row 200 blank", false}, Case{"row 200 patterned", true}}) {
    platform::Machine machine;
    ClearBandOnPattern(machine);
    std::vector<std::uint8_t> row_200(90, 0);
    if (c.patterned_row_200) {
      for (unsigned i = 0; i < 90; ++i) {
        // Values 200 to 206 can't be mistaken for the blank 0 or the banner's 70 and 143, and
        // their change from column to column shows a sideways shift.
        row_200[i] = static_cast<std::uint8_t>(200 + i % 7);
        Pixel(machine, kBandLeft + i, 200) = row_200[i];
      }
    }
    const auto before = Snapshot(machine);
    BannerShow show(machine);
    show.BuildBanner();
    show.ScrollBannerIn();
    show.RaiseBanner();
    EXPECT_EQ(machine.counts().wait_retrace_active, 0u);
    const auto after = Snapshot(machine);
    for (std::uint32_t o = 0; o < platform::kVisibleBytes; ++o) {
      const unsigned x = o % 320, y = o / 320;
      std::uint8_t expected = before[o];
      if (InBand(x)) {
        expected = y <= 41 ? show.BannerEntry(static_cast<int>(x - kBandLeft), static_cast<int>(y))
                           : row_200[x - kBandLeft];
      }
      ASSERT_EQ(after[o], expected) << c.name << " at " << x << "," << y;
    }
  }
}

// Notes how many active-retrace waits had been made at each DAC write, so the test can check the
// order of writes and waits after the run.
class DacWrites : public platform::MachineProbe {
 public:
  struct Write {
    std::uint8_t index;
    platform::DacEntry stored;
    // A running total since the machine started, not the waits since the previous write.
    std::uint64_t waits_before;
  };
  explicit DacWrites(const platform::Machine& machine) : machine_(machine) {}
  void OnDacWrite(std::uint8_t index, platform::DacEntry stored, platform::Tick) override {
    writes.push_back({index, stored, machine_.counts().wait_retrace_active});
  }
  std::vector<Write> writes;

 private:
  const platform::Machine& machine_;
};

TEST(BannershowBanner, MorphWritesFieldThenCrossAround55WaitsInEachOf63Steps) {
  platform::Machine machine;
  DacWrites probe(machine);
  machine.set_probe(&probe);
  BannerShow show(machine);
  show.MorphBannerColours();
  // Must stop the test on failure: the loop below indexes the writes up to 125.
  ASSERT_EQ(probe.writes.size(), 126u);
  EXPECT_EQ(machine.counts().wait_retrace_active, 63u * 55u);
  for (unsigned a = 1; a <= 63; ++a) {
    const auto& field = probe.writes[2 * (a - 1)];
    const auto& cross = probe.writes[2 * (a - 1) + 1];
    const auto step = static_cast<std::uint8_t>(a);
    EXPECT_EQ(field.index, 143) << a;
    // Red falls as blue rises, from {62, 0, 1} in step 1 to {0, 0, 63} in step 63. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(field.stored, (platform::DacEntry{static_cast<std::uint8_t>(63 - step), 0, step}));
    EXPECT_EQ(cross.index, 70) << a;
    EXPECT_EQ(cross.stored, (platform::DacEntry{63, 63, static_cast<std::uint8_t>(63 - step)}));
    // The run of waits stands between the two writes of a step.
    EXPECT_EQ(field.waits_before, 55u * (a - 1));
    // Step 1 writes the field after 0 waits and the cross after 55; step 2 writes its field at 55
    // too, so no wait falls between one step's cross and the next step's field.
    EXPECT_EQ(cross.waits_before, 55u * a);
  }
  // Step 32, told out: the field already has its new colour while the cross keeps the old.
  EXPECT_EQ(probe.writes[62].stored, (platform::DacEntry{31, 0, 32}));
  EXPECT_EQ(probe.writes[63].stored, (platform::DacEntry{63, 63, 31}));
  // Read back from the DAC itself, not from the probe: the morph ends on a blue field and a yellow
  // cross.
  EXPECT_EQ(machine.GetDacEntry(143), (platform::DacEntry{0, 0, 63}));
  EXPECT_EQ(machine.GetDacEntry(70), (platform::DacEntry{63, 63, 0}));
}

}  // namespace
