// The script played step by step on one machine: what the screen and the DAC hold after chosen
// steps, and how many waits each step makes.

#include <gtest/gtest.h>

#include <vector>

#include "bannershow/bannershow.h"
#include "tests/bannershow/screen_helpers.h"
#include "tests/support/dac_entry_print.h"

namespace {

using bannershow::BannerShow;
using bannershow_testing::Pixel;
using bannershow_testing::Snapshot;

class BannershowScript : public ::testing::Test {
 protected:
  // Plays the script on from where it stands up to and including `last_step`.
  void PlayThrough(int last_step) {
    while (next_step_ <= last_step) show_.PlayScriptStep(next_step_++);
  }

  platform::Machine machine_;
  BannerShow show_{machine_};
  int next_step_ = 1;
};

TEST_F(BannershowScript, BlueRampLoadsEntries0To14AndLeavesTheDefaultWhiteAt15) {
  PlayThrough(2);
  for (std::uint8_t i = 0; i < 15; ++i) {
    const auto& ramp = bannershow::BlueRamp[i];
    EXPECT_EQ(machine_.video().dac(i), (platform::DacEntry{ramp.red, ramp.green, ramp.blue}))
        << int{i};
  }
  EXPECT_EQ(machine_.video().dac(14), (platform::DacEntry{0, 0, 58}));
  EXPECT_EQ(machine_.video().dac(15), (platform::DacEntry{63, 63, 63}));
  for (unsigned i = 15; i < 256; ++i) {
    EXPECT_EQ(machine_.video().dac(static_cast<std::uint8_t>(i)), platform::DefaultPalette256()[i])
        << i;
  }
}

TEST_F(BannershowScript, AfterTheRaiseOnlyTheBannerIsOnScreen) {
  PlayThrough(6);
  EXPECT_EQ(machine_.video().dac(70), (platform::DacEntry{63, 63, 63}));
  EXPECT_EQ(machine_.video().dac(143), (platform::DacEntry{63, 0, 0}));
  const auto& memory = machine_.video().memory();
  for (std::uint32_t o = 0; o < memory.size(); ++o) {
    const unsigned x = o % 320, y = o / 320;
    const bool banner = x >= 110 && x <= 199 && y <= 41;
    ASSERT_EQ(memory[o],
              banner ? show_.BannerEntry(static_cast<int>(x - 110), static_cast<int>(y)) : 0)
        << x << "," << y;
  }
}

TEST_F(BannershowScript, EachStepMakesItsNumberOfWaits) {
  // 8 a character for the typed lines, 55 a morph step, 1 a greeting colour step and the holds.
  const std::vector<std::uint64_t> waits_of_step = {
      0,       0,  0,  0,  0,   0,          // steps 1-6
      56,      64, 64, 72, 136,             // 7-11: 392 in all
      0,       0,                           // 12, 13: counted below
      88,      64,                          // 14, 15: 152
      63 * 55, 0,                           // 16, 17
      15,      15, 5,  15, 15,  6, 15, 15,  // 18-25: 101
      0,                                    // 26
  };
  for (int step = 1; step <= 26; ++step) {
    const std::uint64_t before = machine_.counts().wait_retrace_active;
    PlayThrough(step);
    const std::uint64_t made = machine_.counts().wait_retrace_active - before;
    if (step == 12 || step == 13) {
      // One per hot pixel: the burns do wait, which is what makes them creep.
      EXPECT_GT(made, 50u) << "step " << step;
    } else {
      EXPECT_EQ(made, waits_of_step[static_cast<std::size_t>(step - 1)]) << "step " << step;
    }
  }
}

TEST_F(BannershowScript, BurnsLeaveOnlyRampColoursAndSpareTheTitleAndBanner) {
  PlayThrough(11);
  const auto typed = Snapshot(machine_);
  PlayThrough(13);
  const auto burnt = Snapshot(machine_);
  bool lower_changed = false, middle_changed = false;
  for (std::uint32_t o = 0; o < burnt.size(); ++o) {
    const bool lower = o >= 49'000 && o <= 63'680;
    const bool middle = o >= 16'000 && o <= 29'000;
    if (lower || middle) {
      ASSERT_LE(burnt[o], 13) << o;
      if (burnt[o] != typed[o]) (lower ? lower_changed : middle_changed) = true;
    } else {
      ASSERT_EQ(burnt[o], typed[o]) << o;
    }
  }
  EXPECT_TRUE(lower_changed);
  EXPECT_TRUE(middle_changed);
  // The first title and the banner (rows 0-41) lie above every tap of the middle band.
  for (std::uint32_t o = 0; o < 42 * 320; ++o) ASSERT_EQ(burnt[o], typed[o]) << o;
}

TEST_F(BannershowScript, MorphEndsInBlueAndYellow) {
  PlayThrough(16);
  EXPECT_EQ(machine_.video().dac(143), (platform::DacEntry{0, 0, 63}));
  EXPECT_EQ(machine_.video().dac(70), (platform::DacEntry{63, 63, 0}));
}

TEST_F(BannershowScript, SqueezeBlanksTheTopAndKeepsWhatTheLowerBurnLeftAtTheBottom) {
  PlayThrough(16);
  const auto before = Snapshot(machine_);
  show_.StretchScreen();
  // Column 0 of rows 0-21 is 0, so the banner's top and the title's top rows are gone.
  for (unsigned y = 0; y <= 21; ++y) {
    for (unsigned x = 0; x < 320; ++x) ASSERT_EQ(Pixel(machine_, x, y), 0) << x << "," << y;
  }
  for (int pass = 1; pass < 37; ++pass) show_.StretchScreen();
  const auto squeezed = Snapshot(machine_);
  for (std::uint32_t o = 192 * 320; o < squeezed.size(); ++o) {
    ASSERT_EQ(squeezed[o], before[o]) << o;
  }
}

TEST_F(BannershowScript, GreetingsFadeThroughTheRampAndLeaveOnlyBlackBehind) {
  PlayThrough(17);
  const auto squeezed = Snapshot(machine_);
  PlayThrough(19);
  // Both lines stand lit at the ramp's brightest, 14, over what the squeeze left.
  unsigned lit_greets = 0, lit_name = 0;
  for (unsigned y = 10; y <= 46; ++y) {
    for (unsigned x = 37; x <= 291; ++x) {
      if (Pixel(machine_, x, y) != 14) continue;
      (y <= 26 ? lit_greets : lit_name) += 1;
    }
  }
  EXPECT_GT(lit_greets, 300u);
  EXPECT_GT(lit_name, 300u);
  PlayThrough(25);
  // Every drawing was taken back to 0 at the same place.
  for (std::uint32_t o = 0; o < platform::kVideoMemorySize; ++o) {
    const unsigned x = o % 320, y = o / 320;
    const bool greeting_cells = y >= 10 && y <= 46 && x >= 37 && x <= 308;
    if (greeting_cells) {
      ASSERT_TRUE(machine_.video().memory()[o] == 0 || machine_.video().memory()[o] == squeezed[o])
          << x << "," << y;
    } else {
      ASSERT_EQ(machine_.video().memory()[o], squeezed[o]) << x << "," << y;
    }
  }
  PlayThrough(26);
  EXPECT_EQ(Pixel(machine_, 67 + 5, 150 + 2), 30);  // the first '!' of the closing line
}

}  // namespace
