// PutPixel, PutBlock and bold text: exact pixels, cells and waits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "tests/bannershow/screen_helpers.h"

namespace {

using bannershow::BannerShow;
using bannershow_testing::ChangedOffsets;
using bannershow_testing::FillWithPattern;
using bannershow_testing::Pixel;
using bannershow_testing::Snapshot;

TEST(BannershowPixels, PutPixelWritesOneByteAtYTimes320PlusXModulo65536) {
  struct Case {
    std::uint16_t x, y;
    std::uint32_t offset;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},
      {319, 199, 63'999},
      {0, 200, 64'000},      // past the picture, still in the window
      {100, 205, 100 + 64},  // 65,600 + 100 wraps to 164
      {65'535, 0, 65'535},
      {65'535, 1, 319},  // 320 + 65,535 wraps
  };
  for (const Case& c : cases) {
    platform::Machine machine;
    FillWithPattern(machine);
    const auto before = Snapshot(machine);
    BannerShow show(machine);
    show.PutPixel(c.x, c.y, 0);
    EXPECT_EQ(ChangedOffsets(before, Snapshot(machine)), std::vector<std::uint32_t>{c.offset})
        << c.x << "," << c.y;
    EXPECT_EQ(machine.counts().video_writes, 1u);
  }
}

TEST(BannershowPixels, PutBlockWritesExactlyTheNinePixelsOfItsSquare) {
  platform::Machine machine;
  FillWithPattern(machine);
  const auto before = Snapshot(machine);
  BannerShow show(machine);
  show.PutBlock(100, 50, 0);
  std::vector<std::uint32_t> expected;
  for (unsigned y = 50; y <= 52; ++y) {
    for (unsigned x = 100; x <= 102; ++x) expected.push_back(320 * y + x);
  }
  EXPECT_EQ(ChangedOffsets(before, Snapshot(machine)), expected);
  EXPECT_EQ(machine.counts().video_writes, 9u);
}

TEST(BannershowBoldText, EmptyTextDrawsNothingAndMakesNoWait) {
  for (const bool typed : {false, true}) {
    platform::Machine machine;
    BannerShow show(machine);
    if (typed) {
      show.TypeBoldText("", 10, 10, 15);
    } else {
      show.DrawBoldText("", 10, 10, 15);
    }
    EXPECT_EQ(machine.counts().video_writes, 0u);
    EXPECT_EQ(machine.counts().wait_retrace_active, 0u);
    EXPECT_EQ(machine.now(), 0u);
  }
}

// Pixel rectangles, inclusive, that a glyph drawn at (0, 0) must cover exactly.
struct Rect {
  unsigned left, top, right, bottom;
};

TEST(BannershowBoldText, GlyphBitsBecomeOverlappingBlocksInACellStartingAtXPlus17) {
  struct Case {
    std::string text;
    std::vector<Rect> covered;  // every written pixel lies in one, and all of each is written
    unsigned rows_checked;      // rows 0 to this - 1 of the picture are compared
  };
  const std::vector<Case> cases = {
      // '-' is 0xFC in glyph row 3: six set bits, a bar 13 wide and 3 high.
      {"-", {{17, 6, 29, 8}}, 200},
      // '.' is 0x30 in rows 5 and 6: a 2 x 2 square of bits, a 5 x 5 square of pixels.
      {".", {{21, 10, 25, 14}}, 200},
      // Code 8 has 0xFF in row 0: bit 7 at columns 17-19, bit 0 at 31-33, one bar between. Only
      // rows 0 and 1 depend on glyph row 0 alone.
      {"\x08", {{17, 0, 33, 1}}, 2},
      // A space draws nothing and still takes its cell: the '-' after it starts at 34.
      {" -", {{34, 6, 46, 8}}, 200},
  };
  for (const Case& c : cases) {
    platform::Machine machine;
    BannerShow show(machine);
    show.DrawBoldText(c.text, 0, 0, 7);
    for (unsigned y = 0; y < c.rows_checked; ++y) {
      for (unsigned x = 0; x < 320; ++x) {
        bool inside = false;
        for (const Rect& r : c.covered) {
          inside = inside || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
        }
        ASSERT_EQ(Pixel(machine, x, y), inside ? 7 : 0)
            << "text " << static_cast<int>(c.text.back()) << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(BannershowBoldText, TextWritesOnlyInsideItsCellsAndLeavesClearBitsAlone) {
  struct Case {
    std::string text;
    std::uint16_t x, y;
  };
  const std::vector<Case> cases = {
      {"Trevolk", 75, 20},
      {"Mulvin & Dorneck ", 10, 174},
      {"W@#MH", 0, 0},
      {"!!!!ZUB!!!!", 50, 150},
  };
  for (const Case& c : cases) {
    platform::Machine machine;
    FillWithPattern(machine);
    const auto before = Snapshot(machine);
    BannerShow show(machine);
    show.DrawBoldText(c.text, c.x, c.y, 0);
    const auto after = Snapshot(machine);
    const unsigned left = c.x + 17u;
    const unsigned right = c.x + 17u * static_cast<unsigned>(c.text.size()) + 16u;
    const auto changed = ChangedOffsets(before, after);
    EXPECT_FALSE(changed.empty()) << c.text;
    for (const std::uint32_t o : changed) {
      const unsigned x = o % 320, y = o / 320;
      EXPECT_TRUE(x >= left && x <= right && y >= c.y && y <= c.y + 16u)
          << c.text << ": pixel (" << x << ", " << y << ") is outside the cells";
      EXPECT_EQ(after[o], 0) << c.text;
    }
  }
}

TEST(BannershowBoldText, TypingMakesOneWaitPerGlyphRowAndDrawsWhatDrawingDraws) {
  struct Case {
    std::string text;
    std::uint64_t waits;
  };
  const std::vector<Case> cases = {
      {"Skulle inte", 88},
      {" ", 8},
      {"Coded by ", 72},
      {"Mulvin & Dorneck ", 136},
  };
  for (const Case& c : cases) {
    platform::Machine typed_machine, drawn_machine;
    BannerShow typed(typed_machine), drawn(drawn_machine);
    typed.TypeBoldText(c.text, 10, 100, 15);
    drawn.DrawBoldText(c.text, 10, 100, 15);
    EXPECT_EQ(typed_machine.counts().wait_retrace_active, c.waits) << c.text;
    EXPECT_EQ(drawn_machine.counts().wait_retrace_active, 0u) << c.text;
    EXPECT_EQ(Snapshot(typed_machine), Snapshot(drawn_machine)) << c.text;
  }
}

TEST(BannershowBoldText, RedrawingInAnotherColourRecoloursExactlyTheSamePixels) {
  platform::Machine machine;
  BannerShow show(machine);
  show.DrawBoldText("Vimsaplokkerund", 20, 30, 5);
  auto lit = Snapshot(machine);
  show.DrawBoldText("Vimsaplokkerund", 20, 30, 9);
  auto relit = Snapshot(machine);
  for (std::size_t o = 0; o < lit.size(); ++o) {
    ASSERT_EQ(relit[o], lit[o] == 5 ? 9 : 0) << o;
  }
  // Colour 0 on a background of 0 takes the text away entirely.
  show.DrawBoldText("Vimsaplokkerund", 20, 30, 0);
  for (const std::uint8_t byte : machine.video().memory()) ASSERT_EQ(byte, 0);
}

TEST(BannershowBoldText, TypedGlyphRowsAreDrawnOnlyAfterARetraceBegan) {
  // From time 0, outside any retrace, the first wait holds even the first glyph row until
  // retrace 1: the frame handed over then shows nothing yet. ('T' has set bits in row 0.)
  struct FirstFrame : platform::FrameSink {
    Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
      if (frame.number == 0) {
        for (std::uint32_t o = 0; o < platform::kVisibleBytes; ++o) {
          lit_at_first_retrace += frame.video_memory[o] != 0 ? 1 : 0;
        }
      }
      return Next::kContinue;
    }
    int lit_at_first_retrace = 0;
  } sink;
  platform::Machine machine({}, &sink);
  BannerShow show(machine);
  show.TypeBoldText("T", 0, 0, 15);
  EXPECT_EQ(sink.lit_at_first_retrace, 0);
  EXPECT_GE(machine.clock().retraces_begun(), 1u);
  EXPECT_EQ(Pixel(machine, 17, 0), 15);

  // Rows with set bits outlast a retrace, so a typed line spreads over many frames while the
  // same line drawn is there before the first retrace.
  platform::Machine typed_machine, drawn_machine;
  BannerShow typed(typed_machine), drawn(drawn_machine);
  typed.TypeBoldText("Trevolk", 75, 20, 25);
  drawn.DrawBoldText("Trevolk", 75, 20, 25);
  EXPECT_GT(typed_machine.clock().retraces_begun(), 10u);
  EXPECT_EQ(drawn_machine.clock().retraces_begun(), 0u);
}

}  // namespace
