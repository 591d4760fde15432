#include <gtest/gtest.h>

#include <regex>

#include "tests/cheerfire/cheerfire_fixtures.h"
#include "tests/support/dac_entry_print.h"
#include "tests/support/program_run.h"

namespace {

using namespace cheerfire_testing;
using platform::DacEntry;
using platform::VideoMode;
using testing_support::KeyAtFrame;
using testing_support::ProgramRun;
using testing_support::ProgramRunOptions;
using testing_support::RecordedFrame;
using testing_support::RunProgram;

constexpr platform::TimeOfDay kNoon{12, 0, 0, 0};

ProgramRunOptions RunAtNoon(std::vector<KeyAtFrame> keys, std::uint64_t max_frames) {
  ProgramRunOptions options;
  options.keys = std::move(keys);
  options.max_frames = max_frames;
  options.config.time_of_day_at_start = kNoon;
  return options;
}

// True when every cell of message `index` is 255 in the frame's picture.
bool ShowsMessage(const RecordedFrame& frame, int index) {
  const platform::Machine pc;
  const std::vector<bool> cells = MessageCells(pc, index);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (Flag(cells, x, y) &&
          frame.At(static_cast<std::uint32_t>(2 * x), static_cast<std::uint32_t>(2 * y)) != 255) {
        return false;
      }
    }
  }
  return true;
}

bool AllEntries(const platform::Palette& palette, DacEntry colour) {
  return std::all_of(palette.begin(), palette.end(),
                     [&](const DacEntry& e) { return e == colour; });
}

TEST(CheerfireProgram, EscBeforeTheFirstKeyTestShowsOneFrameThenFadesAndEnds) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;  // enter at the handover of frame 0, before the first test
  };
  const Case cases[] = {
      {"Esc pressed", testing_support::kEscPress},
      {"Esc released", testing_support::kEscRelease},
      {"Esc pressed and released", {0x01, 0x81}},
      {"a letter, then Esc released", {0x1E, 0x9E, 0x81}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(&cheerfire::Run, RunAtNoon({{0, c.bytes}}, 3000));
    ASSERT_EQ(run.exit_code, 0) << c.name;
    // Frame 0 is the screen before the first copy; frame 1, handed over at the first of the
    // 128 fade waits, the one picture. Text mode follows the last pass before another retrace.
    ASSERT_EQ(run.frames.size(), 129u) << c.name;
    EXPECT_EQ(run.counts.wait_retrace_start, 129u) << c.name;
    EXPECT_EQ(run.final_frame.mode, VideoMode::kText80x25) << c.name;
    EXPECT_TRUE(run.console_out.empty()) << c.name;

    const RecordedFrame& picture = run.frames[1];
    EXPECT_TRUE(ShowsMessage(picture, 0)) << c.name;
    EXPECT_EQ(picture.palette[255], (DacEntry{63, 47, 12})) << c.name;
    // The fade touches only the palette: the last frame still holds the one picture. Frame
    // 1 + p shows fade pass p.
    EXPECT_TRUE(run.frames[128].SamePicture(picture)) << c.name;
    EXPECT_EQ(run.frames[2].palette[0], (DacEntry{1, 1, 1})) << c.name;
    EXPECT_EQ(run.frames[2].palette[255], (DacEntry{63, 48, 13})) << c.name;
    EXPECT_TRUE(AllEntries(run.frames[65].palette, {63, 63, 63})) << c.name;
    EXPECT_TRUE(AllEntries(run.frames[66].palette, {63, 63, 63})) << c.name;
    EXPECT_TRUE(AllEntries(run.frames[67].palette, {62, 62, 62})) << c.name;
    EXPECT_TRUE(AllEntries(run.frames[128].palette, {1, 1, 1})) << c.name;
  }
}

TEST(CheerfireProgram, OnlyAnEscSeenAtTheKeyTestEndsTheLoop) {
  struct Case {
    const char* name;
    std::vector<KeyAtFrame> keys;
    std::uint64_t frames;  // 0 when the run goes on until the host stops it
  };
  const Case cases[] = {
      {"letters pressed and released", {{0, {0x1E}}, {5, {0x9E}}, {9, {0x39, 0xB9}}}, 0},
      {"a later key event hides an Esc press", {{3, {0x01, 0x1E}}}, 0},
      {"a later key event hides an Esc release", {{3, {0x81, 0x9E}}}, 0},
      // After frame 20's handover the key test ends the loop: 21 frames, then the fade.
      {"Esc pressed at frame 20", {{0, {0x1E}}, {20, {0x01}}}, 21 + 128},
      {"Esc held from frame 10", {{10, {0x01}}, {11, {0x01}}}, 11 + 128},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(&cheerfire::Run, RunAtNoon(c.keys, 200));
    if (c.frames == 0) {
      EXPECT_FALSE(run.exit_code.has_value()) << c.name;
      EXPECT_EQ(run.frames.size(), 200u) << c.name;
      EXPECT_EQ(run.final_frame.mode, VideoMode::kGraphics320x200) << c.name;
    } else {
      EXPECT_EQ(run.exit_code, 0) << c.name;
      EXPECT_EQ(run.frames.size(), c.frames) << c.name;
      EXPECT_EQ(run.final_frame.mode, VideoMode::kText80x25) << c.name;
    }
  }
}

TEST(CheerfireProgram, ShowsOneFrameOfFirePerRetraceWithTheMessageSchedule) {
  ProgramRunOptions options = RunAtNoon({}, 300);
  const ProgramRun run = RunProgram(&cheerfire::Run, options);
  ASSERT_EQ(run.frames.size(), 300u);
  EXPECT_EQ(run.counts.wait_retrace_start, 301u);  // the host stops the run in the 301st
  // Frame f shows the frame composed with the counter at f - 1. Frame 0 is still black.
  EXPECT_TRUE(std::all_of(run.frames[0].video.begin(), run.frames[0].video.end(),
                          [](auto b) { return b == 0; }));
  struct Case {
    int first_frame, last_frame, message;
  };
  // Message 0 is crisp for 8 frames on the first cycle; later ones for 9, then stamped (one
  // more frame at 255), then burning. Frame 256 is the wrap back to message 0.
  const Case shown[] = {{1, 9, 0}, {16, 25, 1}, {32, 41, 2}, {240, 249, 15}, {256, 265, 0}};
  for (const Case& c : shown) {
    for (int f = c.first_frame; f <= c.last_frame; ++f) {
      EXPECT_TRUE(ShowsMessage(run.frames[static_cast<std::size_t>(f)], c.message))
          << "frame " << f;
    }
    EXPECT_FALSE(ShowsMessage(run.frames[static_cast<std::size_t>(c.last_frame + 1)], c.message))
        << "frame " << c.last_frame + 1;
  }
  for (const RecordedFrame& frame : run.frames) {
    // The seeds never show: the bottom cell row is the filter's, black by the zeros below it.
    for (std::uint32_t x = 0; x < 320; ++x) {
      ASSERT_EQ(frame.At(x, 198), 0) << frame.number;
      ASSERT_EQ(frame.At(x, 199), 0) << frame.number;
    }
  }
  // By now the fire has risen: cell row 90 shows heat.
  int warm = 0;
  for (std::uint32_t x = 0; x < 320; ++x) warm += run.frames[299].At(x, 180) > 5;
  EXPECT_GT(warm, 100);
}

TEST(CheerfireProgram, TheTimeOfDaySeedsTheFire) {
  const ProgramRun first = RunProgram(&cheerfire::Run, RunAtNoon({}, 40));
  const ProgramRun again = RunProgram(&cheerfire::Run, RunAtNoon({}, 40));
  ProgramRunOptions later = RunAtNoon({}, 40);
  later.config.time_of_day_at_start = {12, 0, 0, 1};
  const ProgramRun other = RunProgram(&cheerfire::Run, later);
  ASSERT_EQ(first.frames.size(), 40u);
  ASSERT_EQ(other.frames.size(), 40u);
  for (std::size_t f = 0; f < 40; ++f) {
    EXPECT_TRUE(first.frames[f].SamePicture(again.frames[f])) << f;
  }
  EXPECT_FALSE(first.frames[39].SamePicture(other.frames[39]));
}

TEST(CheerfireProgram, AHeapTooSmallForBothCanvasesEndsWithRuntimeError203InMode13h) {
  struct Case {
    std::uint32_t heap_bytes;
    bool enough;
  };
  const Case cases[] = {
      {0, false}, {63'999, false}, {64'000, false}, {127'999, false}, {128'000, true}};
  const std::regex line("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    ProgramRunOptions options = RunAtNoon({{0, {0x01}}}, 3000);
    options.config.heap_bytes = c.heap_bytes;
    const ProgramRun run = RunProgram(&cheerfire::Run, options);
    if (c.enough) {
      EXPECT_EQ(run.exit_code, 0) << c.heap_bytes;
      EXPECT_TRUE(run.console_out.empty()) << c.heap_bytes;
      continue;
    }
    EXPECT_EQ(run.exit_code, 203) << c.heap_bytes;
    EXPECT_TRUE(std::regex_match(run.console_out, line)) << run.console_out;
    lines.push_back(run.console_out);
    // At once: no frame loop, no fade, no text mode; the fire palette is already loaded.
    EXPECT_TRUE(run.frames.empty()) << c.heap_bytes;
    EXPECT_EQ(run.counts.wait_retrace_start, 0u) << c.heap_bytes;
    EXPECT_EQ(run.final_frame.mode, VideoMode::kGraphics320x200) << c.heap_bytes;
    EXPECT_EQ(run.final_frame.palette[255], (DacEntry{63, 47, 12})) << c.heap_bytes;
  }
  // The first and the second request are at different places.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_NE(lines[1], lines[2]);
  EXPECT_EQ(lines[2], lines[3]);
}

}  // namespace
