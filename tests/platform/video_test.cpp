/*
 * Checks the emulated video hardware and the built-in 8x8 font through their public calls. Each
 * video mode test dirties memory or the DAC on its own fresh Machine, sets a mode, then reads back
 * what that left behind. The widening and font tests call free functions and need no machine.
 */
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/rom_font.h"
#include "tests/support/dac_entry_print.h"

namespace {

using platform::DacEntry;
using platform::Machine;

TEST(PlatformVideo, DacKeepsTheLowSixBitsOfEachComponent) {
  struct Case {
    std::uint8_t written;
    std::uint8_t stored;
  };
  // Storing is a mask with 63, not a clamp: 64 wraps to 0 and 131 (128 + 3) keeps 3, where a clamp
  // would give 63 for both.
  const Case cases[] = {{0, 0}, {63, 63}, {64, 0}, {131, 3}, {255, 63}};
  Machine pc;
  pc.SetVideoMode(0x13);
  for (const Case& c : cases) {
    pc.SetDacEntry(200, c.written, c.written, c.written);
    EXPECT_EQ(pc.GetDacEntry(200), (DacEntry{c.stored, c.stored, c.stored})) << int{c.written};
  }
}

TEST(PlatformVideo, Mode13hClearsAllOfVideoMemoryAndLoadsTheBiosPalette) {
  Machine pc;
  pc.SetVideoMode(0x13);
  // Offset 64,320 lies past the 64,000 bytes of the 320 x 200 picture, so clearing just the
  // visible pixels would fail the test.
  pc.WriteVideoMemory(64'320, 9);
  pc.WriteVideoMemory(0, 9);
  pc.SetDacEntry(15, 1, 2, 3);
  // Setting the mode already in force must still clear memory and reload the palette, undoing the
  // change to entry 15.
  pc.SetVideoMode(0x13);
  EXPECT_EQ(pc.ReadVideoMemory(64'320), 0);
  for (std::uint8_t b : pc.video().memory()) ASSERT_EQ(b, 0);

  struct Case {
    int index;
    DacEntry colour;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
      {8, {21, 21, 21}},   {9, {21, 21, 63}},  {14, {63, 63, 21}}, {15, {63, 63, 63}},
      {16, {0, 0, 0}},     {23, {24, 24, 24}}, {25, {32, 32, 32}}, {30, {56, 56, 56}},
      {31, {63, 63, 63}},  {32, {0, 0, 63}},   {40, {63, 0, 0}},   {48, {0, 63, 0}},
      {55, {0, 16, 63}},   {56, {31, 31, 63}}, {104, {0, 0, 28}},  {143, {17, 28, 14}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc.GetDacEntry(static_cast<std::uint8_t>(c.index)), c.colour) << c.index;
  }
}

TEST(PlatformVideo, Mode03hGivesAClearedTextScreen) {
  Machine pc;
  pc.SetVideoMode(0x13);
  pc.WriteVideoMemory(100, 5);
  pc.SetVideoMode(0x03);
  EXPECT_EQ(pc.video().mode(), platform::VideoMode::kText80x25);
  EXPECT_EQ(pc.ReadVideoMemory(100), 0);
  EXPECT_EQ(pc.GetDacEntry(7), (DacEntry{42, 42, 42}));
}

TEST(PlatformVideo, WideningMapsTheSixBitRangeOntoEightBits) {
  EXPECT_EQ(platform::WidenDacComponent(0), 0);
  // A plain shift left by two would give 128 here and 252 for 63, leaving full brightness short of
  // 255.
  EXPECT_EQ(platform::WidenDacComponent(32), 130);
  EXPECT_EQ(platform::WidenDacComponent(63), 255);
}

TEST(PlatformRomFont, HoldsThePcCharacterSetForCodesBelow128) {
  // 'A' as the PC ROM draws it, a blank space, and nothing above code 127.
  const std::uint8_t letter_a[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  for (std::uint8_t row = 0; row < 8; ++row) {
    EXPECT_EQ(platform::RomGlyphRow('A', row), letter_a[row]);
    EXPECT_EQ(platform::RomGlyphRow(' ', row), 0);
    EXPECT_EQ(platform::RomGlyphRow(200, row), 0);
  }
  EXPECT_EQ(platform::RomGlyphRow(1, 0), 0x7E);  // the smiling face's top
}

}  // namespace
