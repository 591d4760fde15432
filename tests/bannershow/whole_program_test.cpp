// The whole program, headless, as the host runs it: the final key wait, the exit code and the
// last mode.

#include <gtest/gtest.h>

#include <vector>

#include "bannershow/bannershow.h"
#include "tests/support/dac_entry_print.h"
#include "tests/support/program_run.h"

namespace {

using testing_support::KeyAtFrame;
using testing_support::ProgramRunOptions;
using testing_support::RunProgram;

constexpr std::uint8_t kSpace = 0x39, kLetterA = 0x1E, kEnter = 0x1C;
constexpr std::uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38;
// A release code is the make code with this bit set: kSpace 0x39 becomes 0xB9.
constexpr std::uint8_t kReleased = 0x80;

// The instant the script reaches its key wait: steps 1-26 played on a fresh machine.
platform::Tick ClosingLineTick() {
  platform::Machine machine;
  bannershow::BannerShow show(machine);
  for (int step = 1; step <= 26; ++step) show.PlayScriptStep(step);
  return machine.now();
}

std::uint64_t ClosingLineFrame() {
  // The division drops the remainder, so this is the frame during which the script reaches its key
  // wait, not the instant itself.
  return ClosingLineTick() / platform::kTicksPerFrame;
}

// Press and release share one frame, so the key is not left held: Typed(0, kSpace) delivers 0x39
// and then 0xB9. The cast is needed because the | yields an int and the braces refuse a narrowing
// runtime value.
KeyAtFrame Typed(std::uint64_t frame, std::uint8_t make_code) {
  return {frame, {make_code, static_cast<std::uint8_t>(make_code | kReleased)}};
}

TEST(BannershowProgram, KeyTypedDuringTheShowEndsTheFinalWaitAtOnce) {
  const platform::Tick closing = ClosingLineTick();
  const std::uint64_t closing_frame = closing / platform::kTicksPerFrame;
  // Keeps the keys at frames 300 and 700 well inside the show, and keeps closing_frame - 1 from
  // wrapping below zero.
  ASSERT_GT(closing_frame, 900u);
  for (const KeyAtFrame& key : {Typed(0, kSpace), Typed(300, kLetterA), Typed(700, kEnter),
                                Typed(closing_frame - 1, kSpace)}) {
    ProgramRunOptions options;
    options.keys = {key};
    options.keep_first = options.keep_last = closing_frame - 1;
    const auto run = RunProgram(&bannershow::Run, options);
    ASSERT_TRUE(run.exit_code.has_value()) << "key at frame " << key.frame;
    EXPECT_EQ(*run.exit_code, 0);
    // Compared in ticks, not frames: a keystroke already waiting must end the run at the very
    // instant the script reaches its wait, wherever in the show it was typed.
    EXPECT_EQ(run.end_tick, closing) << "key at frame " << key.frame;
    EXPECT_EQ(run.final_frame.mode, platform::VideoMode::kText80x25);
    EXPECT_EQ(run.counts.wait_retrace_start, 0u);
    EXPECT_TRUE(run.console_out.empty());
  }
}

TEST(BannershowProgram, KeyTypedAfterTheClosingLineEndsTheShowThen) {
  const std::uint64_t key_frame = ClosingLineFrame() + 50;
  ProgramRunOptions options;
  options.keys = {Typed(key_frame, kSpace)};
  const auto run = RunProgram(&bannershow::Run, options);
  ASSERT_TRUE(run.exit_code.has_value());
  EXPECT_EQ(*run.exit_code, 0);
  // Keys enter at the handover of their frame, at retrace key_frame + 1.
  EXPECT_EQ(run.end_tick, (key_frame + 1) * platform::kTicksPerFrame);
  EXPECT_EQ(run.final_frame.mode, platform::VideoMode::kText80x25);
}

TEST(BannershowProgram, ShiftCtrlOrAltAloneDoNotEndIt) {
  const std::uint64_t closing_frame = ClosingLineFrame();
  for (const std::uint8_t modifier : {kLeftShift, kRightShift, kCtrl, kAlt}) {
    ProgramRunOptions options;
    // One tap falls during the show and one during the final wait, so a modifier is tried both as
    // an early key and as a live one.
    options.keys = {Typed(10, modifier), Typed(closing_frame + 5, modifier)};
    // The run is expected not to end by itself, so the host must stop it; this leaves 55 frames
    // after the second tap for a wrong exit to show.
    options.max_frames = closing_frame + 60;
    const auto run = RunProgram(&bannershow::Run, options);
    EXPECT_FALSE(run.exit_code.has_value()) << "modifier " << int{modifier};
    // Still waiting on the closing line in mode 13h when the host stopped it.
    EXPECT_EQ(run.final_frame.mode, platform::VideoMode::kGraphics320x200);
    EXPECT_EQ(run.final_frame.At(72, 152), 30);
  }
  // A letter typed with Shift held is a keystroke.
  ProgramRunOptions options;
  // The order matters: the letter goes down and up while Shift is still held. All four codes
  // arrive in frame 20, so the keystroke waits for the script and the end tick is that of the
  // closing line.
  options.keys = {{20, {kLeftShift, kLetterA, kLetterA | kReleased, kLeftShift | kReleased}}};
  const auto run = RunProgram(&bannershow::Run, options);
  ASSERT_TRUE(run.exit_code.has_value());
  EXPECT_EQ(*run.exit_code, 0);
  EXPECT_EQ(run.end_tick, ClosingLineTick());
}

TEST(BannershowProgram, ShowsTheClosingLineWhileItWaits) {
  const std::uint64_t closing_frame = ClosingLineFrame();
  ProgramRunOptions options;
  options.max_frames = closing_frame + 3;
  // Pictures are needed from here on, because the test reads the last frame; the check for empty
  // video below guards At() against a frame recorded without one.
  options.keep_first = closing_frame + 1;
  const auto run = RunProgram(&bannershow::Run, options);
  ASSERT_FALSE(run.exit_code.has_value());
  const auto& shown = run.frames.back();
  ASSERT_FALSE(shown.video.empty());
  unsigned lit = 0;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      // The line's cells span 187 columns by 17 rows. Entry 30 must not appear outside them, so
      // leftovers of earlier scenes in that colour would fail here.
      const bool closing_cells = x >= 67 && x <= 253 && y >= 150 && y <= 166;
      if (shown.At(x, y) == 30) {
        ++lit;
        EXPECT_TRUE(closing_cells) << x << "," << y;
      }
    }
  }
  // Without a lower bound a blank screen would pass, since the loop objects only to misplaced
  // pixels.
  EXPECT_GT(lit, 500u);
  EXPECT_EQ(shown.palette[30], platform::DefaultPalette256()[30]);
}

}  // namespace
