// The inspector's model and panel: the pixel readout against the frame's byte and DAC entry,
// what changed since the frame before, the pinned byte's history, and the panel's hit test.
#include "host/inspector/inspector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/inspector/inspector_panel.h"
#include "platform/machine.h"
#include "tests/support/dac_entry_print.h"

namespace host {
namespace {

std::uint32_t Rgb(const platform::DacEntry& entry) {
  return 0xFF000000u | std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
         std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
         platform::WidenDacComponent(entry.blue);
}

std::vector<std::uint32_t> DrawPanel(const Inspector& inspector) {
  std::vector<std::uint32_t> panel(std::size_t{kPanelWidth} * kPanelHeight);
  DrawInspectorPanel(inspector, panel.data(), kPanelWidth, PixelOrder::kArgbWords);
  return panel;
}

std::uint32_t At(const std::vector<std::uint32_t>& panel, int x, int y) {
  return panel[static_cast<std::size_t>(y) * kPanelWidth + static_cast<std::size_t>(x)];
}

std::uint32_t Centre(const std::vector<std::uint32_t>& panel, const PanelRect& rect) {
  return At(panel, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// A frame made by hand: bytes and palette owned by the test.
struct HandFrame {
  platform::VideoBytes video{};
  platform::Palette palette{};
  platform::Frame Make(std::uint64_t number) const {
    return {number, number, platform::VideoMode::kGraphics320x200, video, palette, 0,
            true,   nullptr};
  }
};

// The pointer at the centre of a pixel's area in a scaled picture, anywhere in the picture:
// the readout and the panel name that pixel's byte and its entry's colour, and the grid
// outlines that entry as pointed at; the entries written this frame are outlined as set.
TEST(Inspector, ReadsOutThePixelUnderThePointer) {
  platform::Machine machine;
  machine.SetVideoMode(0x13);
  auto& memory = machine.video().memory();
  for (std::uint32_t i = 0; i < platform::kVisibleBytes; ++i) {
    memory[i] = static_cast<std::uint8_t>(i * 7 + i / 320 * 13);
  }
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<std::uint8_t>(i);
    machine.SetDacEntry(index, static_cast<std::uint8_t>(i & 63),
                        static_cast<std::uint8_t>((i >> 6) * 21),
                        static_cast<std::uint8_t>(63 - (i & 63)));
  }
  machine.SetDacEntry(3, 1, 2, 3);  // written again: still one of the 256 set
  const platform::Frame frame = machine.CurrentFrame();
  Inspector inspector;
  inspector.ShowFrame(frame);

  // 1280 x 960 at (17, 9): 4 x 4.8 output pixels a source pixel.
  const PictureRect place{17, 9, 1280, 960};
  const std::array<PixelPoint, 5> pixels = {{{0, 0}, {319, 0}, {0, 199}, {319, 199}, {123, 45}}};
  for (const PixelPoint pixel : pixels) {
    SCOPED_TRACE(::testing::Message() << "pixel " << pixel.x << ", " << pixel.y);
    const int wx = place.x + (2 * pixel.x + 1) * place.width / 640;
    const int wy = place.y + (2 * pixel.y + 1) * place.height / 400;
    const std::optional<PixelPoint> under = PicturePixelAt(wx, wy, place);
    ASSERT_TRUE(under.has_value());
    EXPECT_EQ(*under, pixel);
    inspector.PointAtPixel(under);
    const std::optional<PixelReadout> readout = inspector.cursor_pixel();
    ASSERT_TRUE(readout.has_value());
    const auto offset = static_cast<std::uint32_t>(pixel.y * 320 + pixel.x);
    EXPECT_EQ(readout->offset, offset);
    EXPECT_EQ(readout->index, memory[offset]);
    EXPECT_EQ(readout->entry, machine.video().dac(memory[offset]));
    EXPECT_EQ(inspector.described_entry(), memory[offset]);

    const auto panel = DrawPanel(inspector);
    const std::uint32_t colour = Rgb(machine.video().dac(memory[offset]));
    EXPECT_EQ(Centre(panel, CursorSwatchRect()), colour);
    EXPECT_EQ(Centre(panel, EntrySwatchRect()), colour);
    const PanelRect cell = SwatchRect(memory[offset]);
    EXPECT_EQ(At(panel, cell.x, cell.y), 0xFF000000u | kCursorOutline);
    EXPECT_EQ(Centre(panel, cell), colour);
    const PanelRect other = SwatchRect(static_cast<std::uint8_t>(memory[offset] + 1));
    EXPECT_EQ(At(panel, other.x, other.y), 0xFF000000u | kWrittenOutline);
  }
  // Off the picture, and on its border: nothing under the pointer.
  EXPECT_EQ(PicturePixelAt(place.x - 1, place.y, place), std::nullopt);
  EXPECT_EQ(PicturePixelAt(place.x, place.y + place.height, place), std::nullopt);
  inspector.PointAtPixel(PicturePixelAt(0, 0, place));
  EXPECT_EQ(inspector.cursor_pixel(), std::nullopt);
}

// Changed means since the frame before: exactly the visible bytes that differ, none for the
// first frame, the frame shown before when frames between were not taken, and a run begun
// again compares from its new start. The tint shades exactly the changed pixels, scaled or not.
TEST(Inspector, MarksWhatChangedSinceTheFrameBefore) {
  HandFrame hand;
  for (int i = 0; i < 256; ++i) hand.palette[static_cast<std::size_t>(i)] = {10, 20, 30};
  Inspector inspector;
  auto changed = [&] {
    std::vector<std::uint32_t> at;
    const auto mask = inspector.changed_mask();
    for (std::uint32_t i = 0; i < mask.size(); ++i) {
      if (mask[i] != 0) at.push_back(i);
    }
    return at;
  };
  inspector.ShowFrame(hand.Make(0));
  EXPECT_EQ(changed(), std::vector<std::uint32_t>{});
  hand.video[5] = 1;
  hand.video[63'999] = 2;
  hand.video[64'000] = 3;  // past the picture: not a pixel
  inspector.ShowFrame(hand.Make(1));
  EXPECT_EQ(changed(), (std::vector<std::uint32_t>{5, 63'999}));
  EXPECT_TRUE(inspector.changed_since_previous());

  // Frame 2 taken but not shown, then frame 3 shown: against frame 2.
  hand.video[7] = 1;
  inspector.TakeFrame(hand.Make(2));
  hand.video[9] = 1;
  inspector.ShowFrame(hand.Make(3));
  EXPECT_EQ(changed(), std::vector<std::uint32_t>{9});
  // Frames left out (5 follows 3): against the frame shown before.
  hand.video[11] = 1;
  inspector.ShowFrame(hand.Make(5));
  EXPECT_EQ(changed(), std::vector<std::uint32_t>{11});
  EXPECT_FALSE(inspector.changed_since_previous());
  // A run begun again: its frames 0 and 1 compare with each other.
  hand.video = {};
  inspector.TakeFrame(hand.Make(0));
  hand.video[13] = 1;
  inspector.ShowFrame(hand.Make(1));
  EXPECT_EQ(changed(), std::vector<std::uint32_t>{13});

  // The tint: a plain picture, and one scaled 3 x 2.4 at an offset.
  for (const PictureRect place : {PictureRect{0, 0, 320, 200}, PictureRect{5, 3, 960, 480}}) {
    const std::size_t pitch = static_cast<std::size_t>(place.x + place.width + 4);
    constexpr std::uint32_t kGrey = 0xFF808080u;
    std::vector<std::uint32_t> pixels(pitch * static_cast<std::size_t>(place.y + place.height + 2),
                                      kGrey);
    TintChanged(pixels.data(), pitch, place, inspector.changed_mask());
    int tinted = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const auto x = static_cast<int>(i % pitch);
      const auto y = static_cast<int>(i / pitch);
      const std::optional<PixelPoint> source = PicturePixelAt(x, y, place);
      const bool shade = source && source->y == 0 && source->x == 13;
      EXPECT_EQ(pixels[i], shade ? 0xFFBF40BFu : kGrey) << "at " << x << ", " << y;
      tinted += shade ? 1 : 0;
    }
    // Source row 0 covers output rows 0 and 1 at 2.4 rows a line.
    EXPECT_EQ(tinted, place.width == 320 ? 1 : 3 * 2) << place.width;
  }
}

// A pinned pixel's byte is followed through every frame taken, the last 16 kept; pinning it
// again lets it go.
TEST(Inspector, FollowsThePinnedByte) {
  HandFrame hand;
  Inspector inspector;
  inspector.ShowFrame(hand.Make(0));
  inspector.ClickPixel({4, 2});
  for (std::uint64_t n = 1; n <= 20; ++n) {
    hand.video[2 * 320 + 4] = static_cast<std::uint8_t>(n * 3);
    inspector.TakeFrame(hand.Make(n));
  }
  std::vector<std::uint8_t> expected;
  for (std::uint64_t n = 5; n <= 20; ++n) expected.push_back(static_cast<std::uint8_t>(n * 3));
  const auto history = inspector.pinned_history();
  EXPECT_EQ(std::vector<std::uint8_t>(history.begin(), history.end()), expected);
  inspector.ShowFrame(hand.Make(20));
  ASSERT_TRUE(inspector.pinned_pixel().has_value());
  EXPECT_EQ(inspector.pinned_pixel()->index, 60);
  EXPECT_EQ(inspector.pinned_pixel()->offset, 2 * 320 + 4);
  inspector.ClickPixel({4, 2});
  EXPECT_EQ(inspector.pinned_pixel(), std::nullopt);
}

// The pinned byte's story holds for the state it was told of: another state shown, or another
// pin, lets it go, and a story of a state not shown is not taken.
TEST(Inspector, KeepsThePinnedBytesStoryForTheStateItTells) {
  HandFrame hand;
  Inspector inspector;
  platform::Frame frame = hand.Make(3);
  frame.operations = 10;
  inspector.ShowFrame(frame);
  inspector.set_provenance({"op 9, frame 3: CPU store"}, 10);
  EXPECT_TRUE(inspector.provenance().empty()) << "nothing is pinned";
  inspector.ClickPixel({4, 2});
  inspector.set_provenance({"op 9, frame 3: CPU store"}, 9);
  EXPECT_TRUE(inspector.provenance().empty()) << "a story of another state";
  inspector.set_provenance({"op 9, frame 3: CPU store"}, 10);
  EXPECT_EQ(inspector.provenance().size(), 1u);
  inspector.ShowFrame(frame);
  EXPECT_EQ(inspector.provenance().size(), 1u) << "the same state, shown again";
  platform::Frame next = hand.Make(4);
  next.operations = 14;
  inspector.ShowFrame(next);
  EXPECT_TRUE(inspector.provenance().empty());
  inspector.set_provenance({"op 12, frame 4: move of 90"}, 14);
  inspector.ClickPixel({5, 2});
  EXPECT_TRUE(inspector.provenance().empty());
}

TEST(InspectorPanel, HitTestsSwatchesAndToggles) {
  struct Case {
    int x, y;
    PanelHit hit;
  };
  const PanelRect first = SwatchRect(0);
  const PanelRect last = SwatchRect(255);
  const PanelRect mid = SwatchRect(0x5A);
  const Case cases[] = {
      {first.x, first.y, {PanelHit::Kind::kSwatch, 0}},
      {first.x - 1, first.y, {}},
      {first.x, first.y - 1, {}},
      {first.x + first.width, first.y, {PanelHit::Kind::kSwatch, 1}},
      {mid.x + 5, mid.y + 6, {PanelHit::Kind::kSwatch, 0x5A}},
      {last.x + last.width - 1, last.y + last.height - 1, {PanelHit::Kind::kSwatch, 255}},
      {last.x + last.width, last.y, {}},
      {ShadeToggleRect().x + 3, ShadeToggleRect().y + 3, {PanelHit::Kind::kShadeToggle, 0}},
      {OffscreenToggleRect().x + 100,
       OffscreenToggleRect().y,
       {PanelHit::Kind::kOffscreenToggle, 0}},
      {BlockTabRect(1).x + 2, BlockTabRect(1).y + 2, {PanelHit::Kind::kBlockTab, 1}},
      // The block's picture byte by byte, its band two panel rows a byte row.
      {BlockPictureRect().x + 5, BlockPictureRect().y + 2, {PanelHit::Kind::kBlockByte, 0, 645}},
      {BlockPictureRect().x + 319, BlockPictureRect().y + 199,
       {PanelHit::Kind::kBlockByte, 0, 63'999}},
      {BlockBandRect().x + 3, BlockBandRect().y + 3, {PanelHit::Kind::kBlockByte, 0, 64'323}},
      {BlockPictureRect().x - 1, BlockPictureRect().y, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTestPanel(c.x, c.y), c.hit) << "at " << c.x << ", " << c.y;
  }
  // The swatches lie in the panel, in order, and do not overlap the toggles.
  EXPECT_EQ(SwatchRect(17).x, SwatchRect(1).x);
  EXPECT_EQ(SwatchRect(17).y, SwatchRect(1).y + SwatchRect(1).height);
  EXPECT_LE(last.y + last.height, ShadeToggleRect().y);
  EXPECT_LE(OffscreenStripRect().y + OffscreenStripRect().height, kPanelHeight);

  // Clicks: a swatch picks its entry and a second click lets it go; the toggles switch.
  Inspector inspector;
  inspector.ClickPanel(mid.x + 1, mid.y + 1);
  EXPECT_EQ(inspector.picked_entry(), 0x5A);
  EXPECT_EQ(inspector.described_entry(), 0x5A);
  inspector.ClickPanel(mid.x + 1, mid.y + 1);
  EXPECT_EQ(inspector.picked_entry(), std::nullopt);
  inspector.ClickPanel(ShadeToggleRect().x + 1, ShadeToggleRect().y + 1);
  inspector.ClickPanel(OffscreenToggleRect().x + 1, OffscreenToggleRect().y + 1);
  EXPECT_TRUE(inspector.shade_changed());
  EXPECT_TRUE(inspector.show_offscreen());
}

// Two blocks of main memory as the machine hands them over with a frame: the second picked by
// its tab, drawn in the palette with its changed bytes shaded, its moves on the access map,
// and a byte of it under the pointer and pinned, followed frame by frame.
TEST(Inspector, ShowsTheProgramsBlocks) {
  HandFrame hand;
  for (int i = 0; i < 256; ++i) {
    hand.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i & 63),
                                                 static_cast<std::uint8_t>(i >> 2),
                                                 static_cast<std::uint8_t>(63 - (i & 63))};
  }
  std::vector<std::uint8_t> dos(65'536, 0);
  std::vector<std::uint8_t> heap(64'000, 0xA5);
  const std::array<platform::WatchedBlock, 2> blocks = {{
      {platform::BlockOrigin::kDos, 1, 0x1000, dos, true},
      {platform::BlockOrigin::kHeap, 1, 0, heap, true},
  }};
  platform::FrameEvents events;
  events.block_count = 2;
  // The heap block's bytes 0-63,999 moved out: every column of the map's third lane.
  events.blocks[1] = {.bytes_moved_out = 64'000, .moved_out_first = 0,
                             .moved_out_end = 64'000};
  auto frame = [&](std::uint64_t number) {
    platform::Frame made = hand.Make(number);
    made.events = &events;
    made.blocks = blocks;
    return made;
  };
  Inspector inspector;
  inspector.ShowFrame(frame(0));
  ASSERT_EQ(inspector.block_count(), 2u);
  EXPECT_EQ(inspector.block_name(0), "dos1");
  EXPECT_EQ(inspector.block_name(1), "heap1");
  const PanelRect tab = BlockTabRect(1);
  inspector.ClickPanel(tab.x + 1, tab.y + 1);
  EXPECT_EQ(inspector.selected_block(), 1u);

  // A byte and a run of 100 change in the next frame.
  const std::uint32_t offset = 320 * 50 + 70;
  heap[offset] = 0x3C;
  std::fill_n(heap.begin() + 1'000, 100, std::uint8_t{7});
  inspector.ShowFrame(frame(1));
  EXPECT_EQ(inspector.block_changed_count(), 101u);
  const PanelRect picture = BlockPictureRect();
  inspector.PointAtPanel(picture.x + 70, picture.y + 50);
  const std::optional<PixelReadout> cursor = inspector.cursor_pixel();
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->source, "heap1");
  EXPECT_EQ(cursor->offset, offset);
  EXPECT_EQ(cursor->index, 0x3C);

  inspector.set_shade_changed(true);
  std::vector<std::uint32_t> panel = DrawPanel(inspector);
  const std::uint32_t plain = Rgb(hand.palette[0xA5]);
  const std::uint32_t changed = Rgb(hand.palette[0x3C]);
  EXPECT_EQ(At(panel, picture.x + 69, picture.y + 50), plain);  // unchanged: as it is
  EXPECT_EQ(At(panel, picture.x + 70, picture.y + 50),
            0xFF000000u | (((changed & 0xFEFEFEu) >> 1) + 0x7F007Fu));  // changed: tinted
  const PanelRect map = BlockAccessMapRect();
  const std::uint32_t moved_out = At(panel, map.x + 200, map.y + 8);
  EXPECT_NE(moved_out, At(panel, map.x + 200, map.y));  // the changed lane is dark there
  EXPECT_EQ(At(panel, map.x, map.y + 8), moved_out);
  EXPECT_EQ(At(panel, map.x + 319, map.y + 8), moved_out);

  // Pinned: its value frame by frame, with the frame each came from.
  inspector.ClickPanel(picture.x + 70, picture.y + 50);
  for (std::uint64_t n = 2; n <= 4; ++n) {
    heap[offset] = static_cast<std::uint8_t>(n);
    inspector.TakeFrame(frame(n));
  }
  const auto history = inspector.pinned_history();
  const auto frames = inspector.pinned_history_frames();
  EXPECT_EQ(std::vector<std::uint8_t>(history.begin(), history.end()),
            (std::vector<std::uint8_t>{0x3C, 2, 3, 4}));
  EXPECT_EQ(std::vector<std::uint64_t>(frames.begin(), frames.end()),
            (std::vector<std::uint64_t>{1, 2, 3, 4}));
  inspector.ShowFrame(frame(4));
  ASSERT_TRUE(inspector.pinned_pixel().has_value());
  EXPECT_EQ(inspector.pinned_pixel()->source, "heap1");
  EXPECT_EQ(inspector.pinned_pixel()->index, 4);
}

// A click on the event strip picks the run drawn there, in its kind's lane, or the nearest in
// that lane within two pixels (a short run is a pixel wide); again, or off the runs, lets it go.
TEST(InspectorPanel, PicksARunOfTheStrip) {
  HandFrame hand;
  platform::FrameEvents events;
  events.length = platform::kTicksPerFrame;
  const platform::Tick tenth = platform::kTicksPerFrame / 10;
  auto add = [&](platform::EventKind kind, platform::Tick begin, platform::Tick end) {
    events.runs[events.run_count++] = {kind, 1, begin, end, 0, {}, {}};
  };
  add(platform::EventKind::kBlockMove, 0, 4 * tenth);
  add(platform::EventKind::kKeyRead, 4 * tenth, 4 * tenth + 8);  // a fraction of a pixel
  add(platform::EventKind::kWait, 4 * tenth + 8, 10 * tenth);
  platform::Frame frame = hand.Make(3);
  frame.events = &events;
  Inspector inspector;
  inspector.ShowFrame(frame);
  const PanelRect strip = StripRect();
  const int lane = 3;  // of each kind, 3 panel pixels
  auto y_of = [&](platform::EventKind kind) {
    return strip.y + 1 + static_cast<int>(kind) * lane + 1;
  };
  const int key_x = strip.x + strip.width * 4 / 10;
  struct Case {
    int x, y;
    std::optional<std::size_t> run;
  };
  const Case cases[] = {
      {strip.x + 20, y_of(platform::EventKind::kBlockMove), 0},
      {key_x + 2, y_of(platform::EventKind::kKeyRead), 1},  // the nearest, two pixels off
      {key_x + 6, y_of(platform::EventKind::kKeyRead), std::nullopt},
      {strip.x + 200, y_of(platform::EventKind::kWait), 2},
      {strip.x + 200, y_of(platform::EventKind::kDacWrite), std::nullopt},  // an empty lane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunAt(events, strip, inspector.strip_span(), c.x, c.y), c.run)
        << "at " << c.x << ", " << c.y;
  }
  inspector.ClickPanel(strip.x + 20, y_of(platform::EventKind::kBlockMove));
  EXPECT_EQ(inspector.picked_run(), 0u);
  inspector.ClickPanel(strip.x + 20, y_of(platform::EventKind::kBlockMove));
  EXPECT_EQ(inspector.picked_run(), std::nullopt);
  inspector.ClickPanel(strip.x + 200, y_of(platform::EventKind::kWait));
  EXPECT_EQ(inspector.picked_run(), 2u);
  inspector.ShowFrame(hand.Make(4));  // another frame, other runs
  EXPECT_EQ(inspector.picked_run(), std::nullopt);
}

// A run too short to see on the strip picked there: the magnifier shows the time around it, six
// times its length or 24 us at least, marked on the strip; its neighbours are picked in the
// magnifier, which keeps its place meanwhile; the picked run's words say where it acted.
TEST(InspectorPanel, MagnifiesThePartAroundThePickedRun) {
  HandFrame hand;
  platform::FrameEvents events;
  events.length = platform::kTicksPerFrame;
  const platform::Tick us = 201;  // about a microsecond: 25.175 MHz x 8
  auto add = [&](platform::EventKind kind, platform::Tick begin, platform::Tick end) {
    events.runs[events.run_count++] = {kind, 1, begin, end, 0, {}, {}};
  };
  add(platform::EventKind::kWait, 0, 9 * us);
  add(platform::EventKind::kDacWrite, 9 * us, 17 * us);  // two writes, a 1,800th of the frame
  add(platform::EventKind::kWait, 17 * us, 64 * us);
  add(platform::EventKind::kWait, 64 * us, platform::kTicksPerFrame);
  events.runs[1].count = 2;
  events.runs[1].target.Widen(70, 143);
  events.runs[2].count = 47;
  events.runs[2].reads = 47;
  platform::Frame frame = hand.Make(3);
  frame.events = &events;
  Inspector inspector;
  inspector.ShowFrame(frame);
  EXPECT_EQ(inspector.magnified(), std::nullopt);  // nothing picked, no step

  const PanelRect strip = StripRect();
  const PanelRect magnifier = MagnifierRect();
  const auto lane_y = [](const PanelRect& bar, platform::EventKind kind) {
    return bar.y + 2 + static_cast<int>(kind) * 3;
  };
  inspector.ClickPanel(strip.x, lane_y(strip, platform::EventKind::kDacWrite));
  ASSERT_EQ(inspector.picked_run(), 1u);
  const TickSpan around = MagnifiedAround(events.runs[1], inspector.strip_span());
  EXPECT_EQ(inspector.magnified(), around);
  EXPECT_EQ(around.end - around.begin, 48 * us);  // six times the run
  EXPECT_EQ(around, (TickSpan{0, 48 * us}));      // from the frame's start, where it lies
  std::vector<std::uint32_t> panel = DrawPanel(inspector);
  // The run fills a sixth of the magnifier, at its time; the next wait's run beside it.
  const auto x_of = [&](platform::Tick t) {
    return magnifier.x + static_cast<int>(t * static_cast<platform::Tick>(magnifier.width) /
                                          around.end);
  };
  const int dac_y = lane_y(magnifier, platform::EventKind::kDacWrite);
  EXPECT_EQ(At(panel, x_of(13 * us), dac_y) & 0xFFFFFFu, 0xFFC83Cu);
  EXPECT_NE(At(panel, x_of(30 * us), dac_y) & 0xFFFFFFu, 0xFFC83Cu);
  EXPECT_EQ(At(panel, x_of(30 * us), lane_y(magnifier, platform::EventKind::kWait)) & 0xFFFFFFu,
            0x6C7888u);
  // The quick waits after it, picked in the magnifier: the magnifier stays where it was.
  inspector.ClickPanel(x_of(40 * us), lane_y(magnifier, platform::EventKind::kWait));
  EXPECT_EQ(inspector.picked_run(), 2u);
  EXPECT_EQ(inspector.magnified(), around);
  // Off every run of the strip: nothing picked, nothing magnified.
  inspector.ClickPanel(strip.x + 200, lane_y(strip, platform::EventKind::kKeyRead));
  EXPECT_EQ(inspector.picked_run(), std::nullopt);
  EXPECT_EQ(inspector.magnified(), std::nullopt);
}

// A state held within its frame (a step's stop): the strip spans a whole frame with a mark at
// the stop, the magnifier shows the time up to it; another stop in the same frame is shown
// anew, its frame's number the same.
TEST(InspectorPanel, MarksWhereAHeldStepStands) {
  HandFrame hand;
  platform::FrameEvents events;
  const platform::Tick stop = platform::kTicksPerFrame / 4;
  events.length = stop;
  events.runs[events.run_count++] = {platform::EventKind::kBlockMove, 64'000, 0, stop, 0, {}, {}};
  platform::Frame frame = hand.Make(7);
  frame.at_retrace = false;
  frame.events = &events;
  frame.operations = 1'000;
  Inspector inspector;
  inspector.ShowFrame(frame);
  EXPECT_EQ(inspector.strip_span(), (TickSpan{0, platform::kTicksPerFrame}));
  EXPECT_EQ(inspector.stopped_at(), stop);
  ASSERT_TRUE(inspector.magnified().has_value());
  EXPECT_LT(inspector.magnified()->begin, stop);
  EXPECT_GT(inspector.magnified()->end, stop);
  const PanelRect strip = StripRect();
  std::vector<std::uint32_t> panel = DrawPanel(inspector);
  const int mark = strip.x + strip.width / 4;
  for (int y = strip.y; y < strip.y + strip.height; ++y) {
    EXPECT_EQ(At(panel, mark, y) & 0xFFFFFFu, 0xFFFFFFu) << "the stop's mark at y " << y;
  }
  // The move's lane up to the stop, nothing after it.
  const int move_y = strip.y + 2 + 2 * 3;
  EXPECT_EQ(At(panel, mark - 10, move_y) & 0xFFFFFFu, 0xF0643Cu);
  EXPECT_NE(At(panel, mark + 10, move_y) & 0xFFFFFFu, 0xF0643Cu);

  // A step further in the same frame.
  events.length = stop * 2;
  events.runs[0].end = stop * 2;
  frame.operations = 1'001;
  const std::uint64_t version = inspector.version();
  inspector.ShowFrame(frame);
  EXPECT_NE(inspector.version(), version);
  EXPECT_EQ(inspector.stopped_at(), stop * 2);
  EXPECT_EQ(inspector.shown_operations(), 1'001u);
  // The frame's own retrace then: a frame's length, no mark.
  events.length = platform::kTicksPerFrame;
  frame.at_retrace = true;
  inspector.ShowFrame(frame);
  EXPECT_EQ(inspector.stopped_at(), std::nullopt);
}

// A frame that begins a part of the show has a flag at the strip's start, the retrace its
// picture was taken at; a frame inside a part has none.
TEST(InspectorPanel, FlagsTheStripOfAFrameThatBeginsAPart) {
  HandFrame hand;
  platform::FrameEvents events;
  events.length = platform::kTicksPerFrame;
  platform::Frame frame = hand.Make(144);
  frame.events = &events;
  Inspector inspector;
  inspector.ShowFrame(frame);
  const PanelRect strip = StripRect();
  const auto flag = [&] { return At(DrawPanel(inspector), strip.x - 3, strip.y + strip.height / 2); };
  const std::uint32_t background = flag();
  inspector.set_phase("step 1 of 200", true);
  const std::uint32_t flagged = flag();
  EXPECT_NE(flagged, background);
  EXPECT_EQ(At(DrawPanel(inspector), strip.x - 3, strip.y - 3), flagged);  // above the strip too
  inspector.set_phase("step 1 of 200", false);
  EXPECT_EQ(flag(), background);
}

}  // namespace
}  // namespace host
