/*
 * Paints a side panel describing one frame of an emulated program into a pixel buffer, and turns
 * points on that panel back into what is drawn there. DrawInspectorPanel clears the panel and runs
 * the section painters in turn, left column first; they read a const Inspector, write through one
 * PanelCanvas and keep no state between calls. The rectangle functions near the end serve both the
 * painters and HitTestPanel, so moving a rectangle moves its picture and its click area together.
 * Times become columns through ColumnOf and RunColumns, which DrawLanes uses to paint runs and
 * RunAt uses to find them again.
 */
#include "host/inspector/inspector_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/video.h"

namespace host {

namespace {

// The panel's colours, 0xRRGGBB.
constexpr std::uint32_t kInk = 0xD8DCE2;
constexpr std::uint32_t kDim = 0x7D8590;
constexpr std::uint32_t kHeading = 0x8CB8F0;
constexpr std::uint32_t kRule = 0x333842;
constexpr std::uint32_t kWell = 0x101216;  // behind the strips and empty swatches
constexpr std::uint32_t kNotYet = 0x08090B;  // the frame's time a held state has not reached
constexpr std::uint32_t kGrid = 0x2A2F38;
constexpr std::uint32_t kRetrace = 0x1E2229;
constexpr std::uint32_t kStopMark = 0xFFFFFF;
// The tables by kind are indexed by the numeric value of EventKind, which is also the lane counted
// from the top. Reordering the enum means reordering the colours, the short names and the words
// alike.
constexpr std::array<std::uint32_t, platform::kEventKindCount> kKindColour = {
    0xFFC83C,  // DAC writes: as the written swatches' outline
    0x4FD0E8,  // video memory writes
    0xF0643C,  // block moves
    0x6C7888,  // retrace waits, polling the status port
    0x7CE07C,  // keyboard port reads
    0x4E8A4E,  // waits for a keystroke
};
constexpr std::array<const char*, platform::kEventKindCount> kKindName = {
    "DAC", "video", "block", "poll", "key", "kwait"};
// What a picked run is, in words.
constexpr std::array<const char*, platform::kEventKindCount> kKindWords = {
    "DAC", "video", "move", "retrace wait", "key read", "key wait"};

// The flag of a part of the show that begins with the frame.
constexpr std::uint32_t kPartBegins = 0xE070C8;

// The layout below is in panel pixels, and the lower left column is chained: each top from the
// magnifier down to the toggles is computed from the one above it, while the tops written as plain
// numbers have to be moved by hand.
constexpr int kMargin = 8;
// Two columns: the frame (palette, pixels, counts, strip) on the left, the program's own
// blocks and the pinned byte's story on the right.
constexpr int kColumnWidth = kPanelWidth / 2;
constexpr int kRight = kColumnWidth - kMargin;
constexpr int kBlocksX = kColumnWidth + kMargin;
constexpr int kBlocksRight = kPanelWidth - kMargin;
constexpr int kCell = 12;
constexpr int kGridTop = 32;
// 8 + 16 * 12 + 10 = 210, so the description starts 10 pixels right of the last swatch.
constexpr int kSideX = kMargin + 16 * kCell + 10;  // the described entry, right of the grid
constexpr int kPixelTop = 234;
constexpr int kHistoryTop = 294;
constexpr int kFrameTop = 316;
constexpr int kStripTop = 390;
constexpr int kLaneHeight = 3;
// A lane of 3 pixels for each kind, plus one spare pixel above and one below. Six kinds give 6 * 3
// + 2 = 20, which puts the magnifier at 390 + 20 + 2 = 412.
constexpr int kStripHeight = static_cast<int>(platform::kEventKindCount) * kLaneHeight + 2;
constexpr int kMagnifierTop = kStripTop + kStripHeight + 2;
constexpr int kRunWordsTop = kMagnifierTop + kStripHeight + 3;
constexpr int kToggleTop = kRunWordsTop + 22;
constexpr int kBlocksTop = 5;
constexpr int kBlockTabTop = 17;
constexpr int kBlockTabWidth = 44;
constexpr int kBlockPictureTop = 32;
constexpr int kPinnedTop = 300;
// The pitch of a lane in the access map: three lit pixels and one left dark as a gap.
constexpr int kAccessLane = 4;
// The access map's lanes, 0xRRGGBB: changed as video stores, moves as block moves.
constexpr std::array<std::uint32_t, 3> kAccessColour = {0x4FD0E8, 0xF0643C, 0xB07CF0};
constexpr std::array<const char*, 3> kAccessName = {"changed", "moved in", "moved out"};

// Half the colour and half magenta, as TintChanged shades the picture.
constexpr std::uint32_t TintRgb(std::uint32_t rgb) {
  // The mask drops the low bit of each component so that the shift cannot push it into the
  // component below. Both halves are at most 7Fh, so the sum cannot carry either: white, FFFFFFh,
  // becomes 7F7F7Fh + 7F007Fh = FE7FFEh.
  return ((rgb & 0xFEFEFEu) >> 1) + 0x7F007Fu;
}

// Packs a palette entry as 0xRRGGBB after widening its components to 8 bits. The painters convert
// palette colours here, so a swatch, a block's picture and the printed hex value agree.
std::uint32_t Rgb(const platform::DacEntry& entry) {
  return std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
         std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
         platform::WidenDacComponent(entry.blue);
}

// The text is cut at 63 characters, since snprintf keeps the last byte of the buffer for the
// terminator. The values go through as C variadic arguments, so their types must match the format
// exactly; that is why callers widen bytes with unsigned{} and pass strings as c_str().
std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma goes in where the digits still to come are a multiple of three. For 1234567 that is
    // at positions 1 and 4, with 6 and 3 digits left. The test for at > 0 keeps 123456 from
    // starting with a comma.
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

std::string Hex(std::uint32_t rgb) {
  return Format("#%06X", static_cast<unsigned>(rgb));
}

// The rule is drawn 5 pixels above the title, so a section needs that much free space over its y.
// The edges default to the left column; the right column passes its own.
void Heading(PanelCanvas& canvas, int y, const char* title, const std::string& note,
             int left = kMargin, int right = kRight) {
  canvas.Fill({left, y - 5, right - left, 1}, kRule);
  canvas.Text(left, y, title, kHeading);
  canvas.TextRight(right, y, note, kDim);
}

// A swatch of `rgb` in a thin frame, or an empty well.
void Swatch(PanelCanvas& canvas, const PanelRect& rect, std::optional<std::uint32_t> rgb) {
  // The frame is what remains of the first fill once the second, inset by a pixel on each side,
  // has covered the middle.
  canvas.Fill(rect, kRule);
  canvas.Fill({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, rgb ? *rgb : kWell);
}

void DrawTitle(PanelCanvas& canvas, const Inspector& inspector) {
  canvas.Text(kMargin, 5, "INSPECTOR", kInk);
  // Before the first frame there is no number to show, so the title stands alone.
  if (!inspector.has_frame()) return;
  std::string note = "frame " + Grouped(inspector.frame_number());
  if (inspector.mode() == platform::VideoMode::kText80x25) note = "text mode  " + note;
  canvas.TextRight(kRight, 5, note, kInk);
}

// Draws the 256 swatches and at most one coloured ring on each. The heading comes last because its
// count of written entries is gathered in the loop.
void DrawGrid(PanelCanvas& canvas, const Inspector& inspector) {
  const auto& events = inspector.events();
  const std::optional<std::uint8_t> picked = inspector.picked_entry();
  // The entry pointed at is the swatch under the pointer or, failing that, the colour index of the
  // picture's pixel under the cursor.
  std::optional<std::uint8_t> pointed = inspector.hovered_entry();
  if (!pointed) {
    if (const auto cursor = inspector.cursor_pixel()) pointed = cursor->index;
  }
  int written = 0;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<std::uint8_t>(i);
    const PanelRect cell = SwatchRect(index);
    canvas.Fill({cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2},
                Rgb(inspector.palette()[index]));
    // The tests run from weakest to strongest and the last match wins: pointed over picked over
    // written. An entry that was written still counts in the heading when another ring hides its
    // outline. An empty optional equals no index, so nothing picked means no ring.
    std::optional<std::uint32_t> ring;
    if (events && events->DacWritten(index)) {
      ring = kWrittenOutline;
      ++written;
    }
    if (picked == index) ring = kPickedOutline;
    if (pointed == index) ring = kCursorOutline;
    if (!ring) continue;
    canvas.Outline(cell, *ring);
    // A dark ring inside a bright one, so that it reads on any colour.
    if (*ring != kWrittenOutline) canvas.Outline({cell.x + 1, cell.y + 1, 10, 10}, 0x000000);
  }
  Heading(canvas, kGridTop - 11, "PALETTE",
          events ? Grouped(static_cast<std::uint64_t>(written)) + " set this frame" : "");
}

void DrawDescribedEntry(PanelCanvas& canvas, const Inspector& inspector) {
  const std::optional<std::uint8_t> entry = inspector.described_entry();
  const int x = kSideX;
  if (!entry) {
    canvas.Text(x, kGridTop, "entry", kDim);
    Swatch(canvas, EntrySwatchRect(), std::nullopt);
    canvas.Text(x, 92, "point at the", kDim);
    canvas.Text(x, 103, "picture or a", kDim);
    canvas.Text(x, 114, "swatch", kDim);
  } else {
    const platform::DacEntry dac = inspector.palette()[*entry];
    const std::uint32_t rgb = Rgb(dac);
    // The inner call draws the label and returns the x where it ended, which becomes the start of
    // the value. The same chaining of Text calls lays out the other mixed lines of the panel.
    canvas.Text(canvas.Text(x, kGridTop, "entry ", kDim), kGridTop,
                Format("%u = %02Xh", unsigned{*entry}, unsigned{*entry}), kInk);
    Swatch(canvas, EntrySwatchRect(), rgb);
    canvas.Text(x, 92, "6-bit", kDim);
    int at = x;
    for (const auto& [name, value] : {std::pair{"R", dac.red}, {"G", dac.green}, {"B", dac.blue}}) {
      at = canvas.Text(at, 103, name, kDim);
      at = canvas.Text(at, 103, Format("%3u ", unsigned{value}), kInk);
    }
    canvas.Text(x, 117, "8-bit", kDim);
    canvas.Text(x, 128, Hex(rgb), kInk);
    // The next free line. It moves down only when the written note is shown, so the picked note
    // leaves no hole when it stands alone.
    int y = 142;
    if (inspector.events() && inspector.events()->DacWritten(*entry)) {
      canvas.Text(x, y, "set this frame", kWrittenOutline);
      y += 11;
    }
    if (inspector.picked_entry() == entry) canvas.Text(x, y, "picked", kPickedOutline);
  }
  // The outlines' legend, at the foot of the grid.
  const std::array<std::pair<std::uint32_t, const char*>, 3> legend = {{
      {kWrittenOutline, "set"},
      {kCursorOutline, "pointer"},
      {kPickedOutline, "picked"},
  }};
  // 32 + 192 - 30 = 194, so the three rows start at 194, 205 and 216, and the last 8-pixel box
  // ends at 224, level with the foot of the grid.
  int y = kGridTop + 16 * kCell - 30;
  for (const auto& [colour, words] : legend) {
    canvas.Outline({x, y, 8, 8}, colour);
    canvas.Text(x + 12, y, words, kDim);
    y += 11;
  }
}

// Draws one readout as two text lines, at y and y + 11, with its swatch at the right. Without a
// pixel the first line holds the `absent` words and the swatch is an empty well, so an old colour
// is not left standing.
void DrawPixelRow(PanelCanvas& canvas, int y, const char* label,
                  const std::optional<PixelReadout>& pixel, const PanelRect& swatch,
                  const char* absent) {
  // The label's end is the left edge for both lines, which lines the index up under the position.
  const int after = canvas.Text(kMargin, y, label, kDim);
  if (!pixel) {
    canvas.Text(after, y, absent, kDim);
    Swatch(canvas, swatch, std::nullopt);
    return;
  }
  if (!pixel->source.empty()) {
    // A block's byte: its name and offset first; the rows run on past 200 into its band.
    int x = canvas.Text(after, y, pixel->source + " ", kHeading);
    x = canvas.Text(x, y, Format("+%04Xh", unsigned{pixel->offset}), kInk);
    x = canvas.Text(x, y, " x", kDim);
    x = canvas.Text(x, y, Format("%d", pixel->at.x), kInk);
    x = canvas.Text(x, y, " y", kDim);
    canvas.Text(x, y, Format("%d", pixel->at.y), kInk);
  } else {
    int x = canvas.Text(after, y, "x ", kDim);
    x = canvas.Text(x, y, Format("%3d", pixel->at.x), kInk);
    x = canvas.Text(x, y, "  y ", kDim);
    x = canvas.Text(x, y, Format("%3d", pixel->at.y), kInk);
    x = canvas.Text(x, y, "  offset ", kDim);
    canvas.Text(x, y, Format("%04Xh", unsigned{pixel->offset}), kInk);
  }
  const int index_x = canvas.Text(after, y + 11, "index ", kDim);
  const std::uint32_t rgb = Rgb(pixel->entry);
  // The string made by Hex is a temporary, and its c_str() stays valid here because the temporary
  // lives until the whole Text call is finished.
  canvas.Text(
      index_x, y + 11,
      Format("%02Xh = %-3u  %s", unsigned{pixel->index}, unsigned{pixel->index}, Hex(rgb).c_str()),
      kInk);
  Swatch(canvas, swatch, rgb);
}

void DrawPixels(PanelCanvas& canvas, const Inspector& inspector) {
  Heading(canvas, kPixelTop, "PIXEL", inspector.pinned_pixel() ? "pinned: its last frames" : "");
  DrawPixelRow(canvas, kPixelTop + 12, "cursor ", inspector.cursor_pixel(), CursorSwatchRect(),
               "- (point at the picture)");
  const auto pinned = inspector.pinned_pixel();
  DrawPixelRow(canvas, kPixelTop + 36, "pinned ", pinned, PinnedSwatchRect(),
               "- (click the picture)");
  // The history cells belong to the pinned byte, so without one the row under it stays blank.
  if (!pinned) return;
  // The pinned byte in the frames up to this one, oldest first, each on its colour.
  const auto history = inspector.pinned_history();
  for (std::size_t i = 0; i < history.size(); ++i) {
    const PanelRect cell{kMargin + static_cast<int>(i) * 20, kHistoryTop, 18, 12};
    // An older value is coloured with the palette the inspector holds now, not the one in force at
    // its own frame. The cells compare byte values, not how the pixel looked at the time.
    const std::uint32_t rgb = Rgb(inspector.palette()[history[i]]);
    canvas.Fill(cell, rgb);
    const bool newest = i + 1 == history.size();
    if (newest) canvas.Outline(cell, kCursorOutline);
    canvas.Text(cell.x + 1, cell.y + 2, Format("%02X", unsigned{history[i]}), InkOn(rgb));
  }
}

void DrawCounts(PanelCanvas& canvas, const Inspector& inspector) {
  const auto& events = inspector.events();
  Heading(canvas, kFrameTop, "FRAME",
          events ? Format("%.2f ms", platform::TicksToSeconds(events->length) * 1e3)
                 : std::string("no events"));
  if (!events) return;
  const platform::FrameCounts& c = events->counts;
  // Filled left to right and then down: even places go in the left column, odd ones in the right.
  // Place 5, "DAC read", lands at x 8 + 160 = 168 and y 316 + 12 + 2 * 10 = 348. Twelve cells make
  // six rows, the last at 378, so one more row would run into the strip at 390.
  const std::array<std::pair<const char*, std::uint64_t>, 12> cells = {{
      {"video read", c.video_bytes_read},
      {"video write", c.video_bytes_written},
      {"block move", c.block_bytes_moved},
      {"changed px", inspector.changed_count()},
      {"DAC write", c.dac_writes},
      {"DAC read", c.dac_reads},
      {"key port", c.keyboard_reads},
      {"status port", c.status_reads},
      {"waits", c.waits},
      {"runs", events->run_count},
      {"work \xB5s", platform::TicksToMicroseconds(events->work_ticks())},
      {"wait \xB5s", platform::TicksToMicroseconds(events->wait_ticks)},
  }};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int x = kMargin + static_cast<int>(i % 2) * 8 * 20;
    const int y = kFrameTop + 12 + static_cast<int>(i / 2) * 10;
    canvas.Text(x, y, cells[i].first, kDim);
    // Values end 8 pixels short of the next column, so a long number grows leftwards towards its
    // own label and not into its neighbour.
    canvas.TextRight(x + 8 * 19, y, Grouped(cells[i].second), kInk);
  }
}

// Where a time of `span` falls across `width` pixels.
int ColumnOf(platform::Tick t, TickSpan span, int width) {
  // A length of at least one tick keeps an empty span from dividing by zero. Times outside the
  // span are clamped to its ends, so the result runs from 0 to `width` inclusive. For a span of
  // 1000 to 3000 across 200 pixels, 1500 gives 500 * 200 / 2000 = 50.
  const platform::Tick length = std::max<platform::Tick>(span.end - span.begin, 1);
  const platform::Tick from = std::clamp(t, span.begin, span.end) - span.begin;
  // Multiplying before dividing keeps the fraction that integer division would lose. The span's
  // end gives `width` itself, one past the last pixel, which callers drawing a single column have
  // to hold back.
  return static_cast<int>(from * static_cast<platform::Tick>(width) / length);
}

// A run's pixels [from, to) across a strip `width` wide showing `span`: at least a pixel, so a
// short one is seen; none for a run outside the span.
std::optional<std::pair<int, int>> RunColumns(const platform::EventRun& run, TickSpan span,
                                              int width) {
  // A run that ends exactly where the span begins still gets the first pixel, which also keeps a
  // run of zero length at that moment visible.
  if (run.end < span.begin || run.begin > span.end) return std::nullopt;
  // A run that begins at the span's end belongs to what follows and is left out, except when the
  // span itself is empty.
  if (run.begin == span.end && span.end > span.begin) return std::nullopt;
  // Across 200 pixels for a span of 0 to 10000, a run of 4000 to 4010 has both ends in column 80
  // and is widened to [80, 81). The outer limits keep the pair inside the strip, so the caller can
  // fill it without clipping.
  const int from = std::min(ColumnOf(run.begin, span, width), width - 1);
  const int to = std::min(std::max(from + 1, ColumnOf(run.end, span, width)), width);
  return std::pair{from, to};
}

// "12,345.6": microseconds with a tenth.
std::string Microseconds(platform::Tick t) {
  // Worked in whole tenths and rounded to the nearest, so a carry reaches the integer part: 9.96
  // becomes 99.6 + 0.5, cut to 100, and prints as "10.0". The double keeps the factor of 1e7 from
  // overflowing the tick type.
  const auto tenths = static_cast<std::uint64_t>(
      static_cast<double>(t) * 1e7 / platform::kTicksPerSecond + 0.5);
  return Grouped(tenths / 10) + "." + std::to_string(tenths % 10);
}

// A nice step for the magnifier's lines, in microseconds: 1, 2, 5, 10, ... at least `least`.
double GridStep(double least) {
  double step = 1;
  // The factors repeat as 2, 2.5, 2, which steps through 1, 2, 5, 10, 20, 50 and on. A `least` of
  // 30 passes 20 and stops at 50; anything up to 1 gives 1.
  for (int i = 0; step < least; ++i) step *= i % 3 == 1 ? 2.5 : 2;
  return step;
}

// A line across `bar` showing `span` where a held state stands.
void DrawStopMark(PanelCanvas& canvas, const PanelRect& bar, TickSpan span,
                  std::optional<platform::Tick> stop) {
  // A stop outside the span draws nothing, so the magnifier shows the mark only when it covers
  // that time. One exactly at the end would fall on column `width` and is held to the last pixel.
  // The mark sticks out a pixel above and below the bar.
  if (!stop || *stop < span.begin || *stop > span.end) return;
  canvas.Fill({bar.x + std::min(ColumnOf(*stop, span, bar.width), bar.width - 1), bar.y - 1, 1,
               bar.height + 2}, kStopMark);
}

// The runs of the frame in `bar` over `span`, a lane a kind; with `stop`, the time after it
// darker (not run yet) and a line where the state stands.
void DrawLanes(PanelCanvas& canvas, const Inspector& inspector, const PanelRect& bar,
               TickSpan span, std::optional<platform::Tick> stop) {
  // The layers go from back to front: the well, the time not reached, the retrace, the grid lines,
  // the runs and the stop mark. Each may cover the ones before it, so the order of the steps
  // matters.
  const auto& events = inspector.events();
  canvas.Fill(bar, kWell);
  if (!events) return;
  const int width = bar.width;
  if (stop && *stop < span.end) {
    const int at = ColumnOf(*stop, span, width);
    canvas.Fill({bar.x + at, bar.y, width - at, bar.height}, kNotYet);
  }
  // The retrace at the frame's start, when the picture was taken.
  if (span.begin < platform::kRetraceTicks) {
    // Measured from the bar's left edge, since this branch is taken only when the span begins
    // inside the retrace. It is at least a pixel wide, so it does not vanish in a long span.
    canvas.Fill({bar.x, bar.y, std::max(1, ColumnOf(platform::kRetraceTicks, span, width)),
                 bar.height}, kRetrace);
  }
  const double span_us =
      static_cast<double>(span.end - span.begin) * 1e6 / platform::kTicksPerSecond;
  // Lines at a round number of microseconds, at least 8 pixels apart.
  const double step_us = GridStep(span_us * 8 / width);
  const auto step = static_cast<platform::Tick>(step_us * platform::kTicksPerSecond / 1e6);
  // Starts at the first multiple of the step after the span's beginning: 1200 with a step of 500
  // gives 2 * 500 + 500 = 1500. The lines therefore stand at round times of the frame and do not
  // shift with the magnified part.
  for (platform::Tick t = span.begin / step * step + step; step > 0 && t < span.end; t += step) {
    canvas.Fill({bar.x + ColumnOf(t, span, width), bar.y, 1, bar.height}, kGrid);
  }
  const auto runs = events->run_list();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const platform::EventRun& run = runs[i];
    const auto columns = RunColumns(run, span, width);
    // In the magnifier many runs of the frame lie outside the span and are passed over here.
    if (!columns) continue;
    const auto kind = static_cast<std::size_t>(run.kind);
    const PanelRect lane{bar.x + columns->first, bar.y + 1 + static_cast<int>(kind) * kLaneHeight,
                         columns->second - columns->first, kLaneHeight};
    canvas.Fill(lane, kKindColour[kind]);
    // The picked run is known by its place in run_list, the same numbering RunAt returns. The
    // outline lies one pixel outside the run, so it reaches into the neighbouring lanes, and a run
    // drawn later can cover part of it.
    if (inspector.picked_run() == i) {
      canvas.Outline({lane.x - 1, lane.y - 1, lane.width + 2, lane.height + 2}, kCursorOutline);
    }
  }
  DrawStopMark(canvas, bar, span, stop);
}

// "heap2 0000h-F9FFh": a memory and the offsets a run touched there.
std::string Place(const Inspector& inspector, const platform::RunRange& range) {
  // A memory number of zero or more is a block's index, kVideoMemory is video, and whatever is
  // left reads as main. An index the inspector has no block for is named by its number counted
  // from one, so 2 becomes "block3".
  std::string name = "main";
  if (range.memory == platform::RunRange::kVideoMemory) name = "video";
  if (range.memory >= 0) {
    const auto index = static_cast<std::size_t>(range.memory);
    name = index < inspector.block_count() ? inspector.block_name(index)
                                           : "block" + std::to_string(index + 1);
  }
  // An empty range has no offsets worth printing. `last` is inclusive, so equal ends mean a single
  // byte and print one offset.
  if (range.empty()) return name;
  if (range.first == range.last) return name + Format(" %04Xh", static_cast<unsigned>(range.first));
  return name + Format(" %04Xh-%04Xh", static_cast<unsigned>(range.first),
                       static_cast<unsigned>(range.last));
}

// What a picked run did and where, in two lines of at most 40 characters.
std::pair<std::string, std::string> RunWords(const Inspector& inspector,
                                             const platform::EventRun& run) {
  constexpr std::size_t kLine = 40;
  // The first line has the same shape for each kind: what, when it began in the frame, and after
  // the plus sign how long it took. The switch then supplies the second line from the run's
  // counters, whose meaning depends on the kind.
  std::string first = std::string(kKindWords[static_cast<std::size_t>(run.kind)]) + " " +
                      Microseconds(run.begin) + kMicroSign + "s +" +
                      Microseconds(run.end - run.begin) + kMicroSign + "s";
  std::string second;
  // Offsets without the name of the memory, for the video case, where the kind already says which
  // memory it is.
  const auto offsets = [](const platform::RunRange& range) {
    return range.first == range.last
               ? Format("%04Xh", static_cast<unsigned>(range.first))
               : Format("%04Xh-%04Xh", static_cast<unsigned>(range.first),
                        static_cast<unsigned>(range.last));
  };
  switch (run.kind) {
    case platform::EventKind::kDacWrite:
      second = Grouped(run.count) + " set, port 3C9h";
      if (!run.target.empty()) {
        second = Grouped(run.count) + " set, entries " +
                 (run.target.first == run.target.last
                      ? Format("%02Xh", static_cast<unsigned>(run.target.first))
                      : Format("%02Xh-%02Xh", static_cast<unsigned>(run.target.first),
                               static_cast<unsigned>(run.target.last)));
      }
      break;
    case platform::EventKind::kVideoWrite: {
      // A video run can hold both stores, in `count` and `target`, and reads, in `reads` and
      // `source`. A side with nothing in it stays an empty string and drops out of the line.
      const std::string stored = run.count > 0 ? Grouped(run.count) + " stored " +
                                                     offsets(run.target) : std::string();
      const std::string read = run.reads > 0 ? Grouped(run.reads) + " read " + offsets(run.source)
                                             : std::string();
      second = stored.empty() || read.empty() ? stored + read : stored + ", " + read;
      // With both sides the counts may not fit: "12,345 stored 0000h-F9FFh, 12,345 read
      // 0000h-F9FFh" is 50 characters. The short form gives up the counts and keeps the offsets,
      // at most 29 characters when they have four digits.
      if (second.size() > kLine) {
        second = "st " + offsets(run.target) + " rd " + offsets(run.source);
      }
      break;
    }
    case platform::EventKind::kBlockMove: {
      const std::string bytes = ": " + Grouped(run.count);
      // The number of bytes goes on the first line only if it fits there, because the second is
      // needed for both places.
      if (first.size() + bytes.size() <= kLine) first += bytes;
      second = Place(inspector, run.source) + " > " + Place(inspector, run.target);
      break;
    }
    case platform::EventKind::kWait:
      second = Grouped(run.count) + (run.count == 1 ? " wait, " : " waits, ") +
               Grouped(run.reads) + " polls of 3DAh";
      // No wait counted in this run means that it carries on one begun earlier, so the count is
      // replaced by words.
      if (run.count == 0) second = "the rest of a wait, port 3DAh";
      break;
    case platform::EventKind::kKeyRead:
      second = Grouped(run.count) + (run.count == 1 ? " read" : " reads") + " of port 60h";
      break;
    case platform::EventKind::kKeyWait:
      second = run.count == 0 ? std::string("int 16h: still waiting for a key")
                              : "int 16h: waits for a keystroke";
      break;
  }
  return {first, second};
}

// The frame as a bar, a lane a kind, each run drawn at its time (at least a pixel wide); the
// magnifier under it; and the run picked, or the lanes' legend.
void DrawStrip(PanelCanvas& canvas, const Inspector& inspector) {
  const PanelRect bar = StripRect();
  const PanelRect magnifier = MagnifierRect();
  // Set when the state is held partway through the frame; empty otherwise, and then no mark or
  // darkened part is drawn.
  const std::optional<platform::Tick> stop = inspector.stopped_at();
  const std::optional<TickSpan> magnified = inspector.magnified();
  DrawLanes(canvas, inspector, bar, inspector.strip_span(), stop);
  const auto& events = inspector.events();
  if (magnified) {
    DrawLanes(canvas, inspector, magnifier, *magnified, stop);
    // The magnified part, marked on the strip's edges.
    const TickSpan span = inspector.strip_span();
    // The bracket is placed in the whole strip's span, not the magnified one, so it shows where
    // the magnifier looks. It is at least a pixel wide even when the part is a tiny share of the
    // frame.
    const int from = ColumnOf(magnified->begin, span, bar.width);
    const int to = std::max(from + 1, ColumnOf(magnified->end, span, bar.width));
    canvas.Fill({bar.x + from, bar.y, to - from, 1}, kHeading);
    canvas.Fill({bar.x + from, bar.y + bar.height - 1, to - from, 1}, kHeading);
    canvas.Fill({bar.x + from, magnifier.y - 1, to - from, 1}, kHeading);
    // The mark stays over the bracket.
    DrawStopMark(canvas, bar, span, stop);
  } else {
    canvas.Fill(magnifier, kWell);
    if (events) canvas.Text(magnifier.x + 4, magnifier.y + 6, "click a run to magnify it", kDim);
  }
  if (!events) return;
  const int y = kRunWordsTop;
  // The index is checked against this frame's count before it is used, so a pick beyond the end
  // falls through to the legend and does not read past the runs.
  if (const auto picked = inspector.picked_run(); picked && *picked < events->run_count) {
    // The run clicked: its kind, start and length in the frame, how many operations, where.
    const auto [first, second] = RunWords(inspector, events->runs[*picked]);
    canvas.Text(kMargin, y, first, kInk);
    canvas.Text(kMargin, y + 10, second, kInk);
    return;
  }
  int x = kMargin;
  for (std::size_t kind = 0; kind < platform::kEventKindCount; ++kind) {
    canvas.Fill({x, y, 8, 8}, kKindColour[kind]);
    x = canvas.Text(x + 11, y, kKindName[kind], kDim) + 6;
  }
  // This note and the held one share the second line, one set from the right and the other from
  // the left.
  if (events->capped) canvas.TextRight(kRight, y + 10, "capped", kWrittenOutline);
  if (stop) {
    canvas.Text(kMargin, y + 10,
                "held after op " + Grouped(inspector.shown_operations()) + " at " +
                    Microseconds(*stop) + kMicroSign + "s",
                kStopMark);
  }
}

// Where a part of the show begins with the shown frame: a flag at the strip's start, the retrace
// the frame's picture was taken at, and the words in the frame's heading.
void DrawPartBegins(PanelCanvas& canvas, const Inspector& inspector) {
  // Without events there is no strip content to flag, so the mark waits for a frame that has them.
  if (!inspector.phase_begins_here() || !inspector.events()) return;
  const PanelRect bar = StripRect();
  canvas.Fill({bar.x - 3, bar.y - 3, 2, bar.height + 6}, kPartBegins);
  canvas.Fill({bar.x - 1, bar.y - 3, 4, 2}, kPartBegins);
  // Six cells of 8 pixels in from the margin: past the five letters of FRAME and a space.
  // DrawCounts has already drawn that heading, and these words fill the gap before its note at the
  // right.
  canvas.Text(kMargin + 8 * 6, kFrameTop, "a part begins", kPartBegins);
}

void DrawToggle(PanelCanvas& canvas, const PanelRect& row, bool on, const std::string& words) {
  const PanelRect box{row.x, row.y + 1, 10, 10};
  canvas.Outline(box, on ? kInk : kDim);
  if (on) canvas.Fill({box.x + 2, box.y + 2, 6, 6}, kHeading);
  canvas.Text(row.x + 16, row.y + 2, words, on ? kInk : kDim);
}

void DrawToggles(PanelCanvas& canvas, const Inspector& inspector) {
  canvas.Fill({kMargin, kToggleTop - 4, kColumnWidth - 2 * kMargin, 1}, kRule);
  DrawToggle(canvas, ShadeToggleRect(), inspector.shade_changed(), "shade changed");
  DrawToggle(canvas, OffscreenToggleRect(), inspector.show_offscreen(), "bytes past 64,000");
  // The framed well is drawn whether the toggle is on or off, so switching it changes only the
  // contents and not the layout.
  const PanelRect strip = OffscreenStripRect();
  canvas.Fill({strip.x - 1, strip.y - 1, strip.width + 2, strip.height + 2}, kRule);
  canvas.Fill(strip, kWell);
  if (!inspector.show_offscreen() || !inspector.has_frame()) return;
  const auto bytes = inspector.bytes();
  for (std::uint32_t i = 0; i < platform::kVideoMemorySize - platform::kVisibleBytes; ++i) {
    const std::uint8_t index = bytes[platform::kVisibleBytes + i];
    // One pixel a byte, 320 to a row: byte 700 of this tail goes to column 60 of row 2.
    canvas.Fill(
        {strip.x + static_cast<int>(i % 320), strip.y + static_cast<int>(i / 320), 1, 1},
        Rgb(inspector.palette()[index]));
  }
}

void DrawBlocks(PanelCanvas& canvas, const Inspector& inspector) {
  const std::size_t count = inspector.block_count();
  const std::span<const std::uint8_t> bytes = inspector.block_bytes();
  const std::optional<platform::BlockCounts> counts = inspector.block_counts();
  // The part of the show at the top, then the blocks.
  const int after = canvas.Text(kBlocksX, kBlocksTop, "PHASE ", kHeading);
  std::string phase = inspector.phase().empty() ? std::string("-") : inspector.phase();
  // The number of 8-pixel characters left before the column's right edge; a longer phase name is
  // cut to that.
  const std::size_t room = static_cast<std::size_t>(kBlocksRight - after) / 8;
  if (phase.size() > room) phase.resize(room);
  canvas.Text(after, kBlocksTop, phase, inspector.phase().empty() ? kDim : kInk);
  const PanelRect picture = BlockPictureRect();
  const PanelRect band = BlockBandRect();
  const PanelRect map = BlockAccessMapRect();
  // The frames and wells are painted before the count is looked at, so a program without blocks
  // shows the same layout, empty, with an explanation in it.
  canvas.Fill({picture.x - 1, picture.y - 1, picture.width + 2, picture.height + 2}, kRule);
  canvas.Fill(picture, kWell);
  canvas.Fill({band.x - 1, band.y - 1, band.width + 2, band.height + 2}, kRule);
  canvas.Fill(band, kWell);
  canvas.Fill(map, kWell);
  if (count == 0) {
    canvas.Text(kBlocksX, kBlockTabTop + 2, "no blocks of main memory", kDim);
    canvas.Text(picture.x + 8, picture.y + 8, "this program draws in video", kDim);
    canvas.Text(picture.x + 8, picture.y + 19, "memory alone", kDim);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const PanelRect tab = BlockTabRect(i);
    // A tab that would cross the right edge is not drawn, and neither are those after it. Its
    // block can still be the selected one, since the picture below does not depend on the tab.
    if (tab.x + tab.width > kBlocksRight) break;
    const bool selected = i == inspector.selected_block();
    canvas.Fill(tab, selected ? kHeading : kWell);
    canvas.Text(tab.x + 2, tab.y + 2, inspector.block_name(i), selected ? kPanelBackground : kInk);
  }
  const std::span<const std::uint8_t> changed = inspector.block_changed_mask();
  // The mask is read with the block's own offsets, so it is used only when it has one entry for
  // each byte; otherwise the picture is drawn without the tint.
  const bool shade = inspector.shade_changed() && changed.size() == bytes.size();
  const platform::Palette& palette = inspector.palette();
  // Row by row: the palette converted once, a row of colours handed over at a time.
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Rgb(palette[i]);
  std::array<std::uint32_t, platform::kScreenWidth> row{};
  for (std::size_t first = 0; first < bytes.size(); first += platform::kScreenWidth) {
    // The last row may be short. A block of 700 bytes gives rows of 320, 320 and 60 pixels, and
    // the rest of the last row keeps the well's colour.
    const std::size_t across = std::min<std::size_t>(platform::kScreenWidth, bytes.size() - first);
    for (std::size_t x = 0; x < across; ++x) {
      const std::size_t i = first + x;
      row[x] = shade && changed[i] != 0 ? TintRgb(colours[bytes[i]]) : colours[bytes[i]];
    }
    const auto line = static_cast<int>(first / platform::kScreenWidth);
    if (first < platform::kVisibleBytes) {
      canvas.Row(picture.x, picture.y + line, row.data(), static_cast<int>(across));
    } else {
      // Rows past the visible screen go into the band, each drawn twice so that a single line of
      // bytes is easy to hit: row 200 starts at band.y and row 201 at band.y + 2. HitTestPanel
      // halves the distance to undo this.
      const int band_row = band.y + 2 * (line - static_cast<int>(platform::kScreenHeight));
      canvas.Row(band.x, band_row, row.data(), static_cast<int>(across));
      canvas.Row(band.x, band_row + 1, row.data(), static_cast<int>(across));
    }
  }
  // The access map: a column a 320th of the block, lit in a lane where any byte of it was.
  std::array<std::array<bool, 320>, 3> lit{};
  // An empty block counts as one byte here so that the column formula does not divide by zero.
  const std::size_t size = std::max<std::size_t>(bytes.size(), 1);
  // In a block of 64,000 bytes a column stands for 200 of them, so offset 1000 lights column 5. An
  // offset at or past the block's size is held to the last column and cannot index outside the
  // lanes.
  auto column = [&](std::size_t offset) { return std::min<std::size_t>(offset * 320 / size, 319); };
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i] != 0) lit[0][column(i)] = true;
  }
  if (counts) {
    // Each direction has one range, from its first offset up to but not including its end, and
    // lights without gaps between the two. Equal ends light nothing.
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 2> moves = {{
        {counts->moved_in_first, counts->moved_in_end},
        {counts->moved_out_first, counts->moved_out_end},
    }};
    for (std::size_t lane = 0; lane < 2; ++lane) {
      for (std::size_t i = moves[lane].first; i < moves[lane].second; ++i) {
        // Lane 0 holds the changed bytes, so moves in go to lane 1 and moves out to lane 2, the
        // order of kAccessColour and kAccessName.
        lit[lane + 1][column(i)] = true;
      }
    }
  }
  for (std::size_t lane = 0; lane < 3; ++lane) {
    for (int c = 0; c < 320; ++c) {
      if (!lit[lane][static_cast<std::size_t>(c)]) continue;
      canvas.Fill({map.x + c, map.y + static_cast<int>(lane) * kAccessLane, 1, kAccessLane - 1},
                  kAccessColour[lane]);
    }
  }
  int x = kBlocksX;
  const int legend = map.y + map.height + 4;
  for (std::size_t lane = 0; lane < 3; ++lane) {
    canvas.Fill({x, legend, 8, 8}, kAccessColour[lane]);
    x = canvas.Text(x + 11, legend, kAccessName[lane], kDim) + 10;
  }
  const int y = legend + 12;
  int at = canvas.Text(kBlocksX, y, inspector.block_name(inspector.selected_block()) + ": ",
                       kHeading);
  at = canvas.Text(at, y, Grouped(inspector.block_changed_count()), kInk);
  at = canvas.Text(at, y, " of ", kDim);
  at = canvas.Text(at, y, Grouped(bytes.size()), kInk);
  canvas.Text(at, y, " bytes changed", kDim);
  if (counts) {
    at = canvas.Text(kBlocksX, y + 10, "moved in ", kDim);
    at = canvas.Text(at, y + 10, Grouped(counts->bytes_moved_in), kInk);
    at = canvas.Text(at, y + 10, "  moved out ", kDim);
    canvas.Text(at, y + 10, Grouped(counts->bytes_moved_out), kInk);
  }
}

// Where the pinned byte's value came from, when asked (Alt+F6), in place of its history: the
// lines as provenance.h tells them, 10 pixels apart to hold a chain of moves and a filter.
bool DrawProvenance(PanelCanvas& canvas, const Inspector& inspector) {
  const std::vector<std::string>& lines = inspector.provenance();
  // The result tells the caller whether the space is taken: false leaves it to the history, true
  // means that nothing more may be drawn there.
  if (lines.empty()) return false;
  constexpr int kFirst = kPinnedTop + 13;
  // As many lines as fit from y 313 to the panel's foot at 10 pixels each; lines beyond that are
  // dropped from the end.
  const auto room = static_cast<std::size_t>((kPanelHeight - kFirst) / 10);
  for (std::size_t i = 0; i < std::min(lines.size(), room); ++i) {
    // The indent carries the meaning: a line starting at the edge is coloured as a heading, while
    // an indented or empty one is plain.
    const bool heading = !lines[i].empty() && lines[i][0] != ' ';
    canvas.Text(kBlocksX, kFirst + static_cast<int>(i) * 10, lines[i], heading ? kHeading : kInk);
  }
  return true;
}

// The pinned byte, wherever it is: each of its last values with the frame it was taken from,
// and the frames where it took a new one.
void DrawPinnedStory(PanelCanvas& canvas, const Inspector& inspector) {
  const auto pinned = inspector.pinned_pixel();
  // The heading is drawn in every case, with an empty note when nothing is pinned. A pixel without
  // a source name is a byte of video memory.
  Heading(canvas, kPinnedTop, "PINNED BYTE",
          pinned ? (pinned->source.empty() ? std::string("video") : pinned->source) +
                       Format(" +%04Xh", unsigned{pinned->offset})
                 : std::string(),
          kBlocksX, kBlocksRight);
  if (!pinned) {
    canvas.Text(kBlocksX, kPinnedTop + 14, "click the picture or a buffer", kDim);
    return;
  }
  if (DrawProvenance(canvas, inspector)) return;
  // Three parallel lists, oldest first: one index gives a value, its frame and what wrote it.
  const auto history = inspector.pinned_history();
  const auto frames = inspector.pinned_history_frames();
  const auto writers = inspector.pinned_history_writers();
  // The hint at the foot gives way once the history has the 14 lines the column can show.
  if (history.size() < 14) {
    canvas.Text(kBlocksX, kPanelHeight - 10, "Alt+F6 or a click: where it came from", kDim);
  }
  // Newest first, as many as the column holds: the frame, the value, and where the value is
  // new, what wrote it.
  constexpr std::size_t kLines = 14;
  for (std::size_t k = 0; k < std::min(history.size(), kLines); ++k) {
    const std::size_t i = history.size() - 1 - k;
    const int y = kPinnedTop + 13 + static_cast<int>(k) * 11;
    const std::uint32_t rgb = Rgb(inspector.palette()[history[i]]);
    canvas.Fill({kBlocksX, y - 1, 10, 10}, rgb);
    int at = canvas.Text(kBlocksX + 14, y, "frame ", kDim);
    // Frame numbers are set right-aligned in a field of seven characters, enough for "999,999", so
    // the values after them line up.
    canvas.TextRight(at + 7 * 8, y, Grouped(frames[i]), kInk);
    at += 7 * 8 + 16;
    // The oldest value kept has nothing before it to compare with, so it is shown as unchanged and
    // gets neither a writer nor "same".
    const bool changed = i > 0 && history[i] != history[i - 1];
    at = canvas.Text(at, y, Format("%02Xh", unsigned{history[i]}),
                     changed ? kWrittenOutline : kInk);
    if (i == 0) continue;
    canvas.Text(at + 16, y, changed ? std::string(writers[i]) : std::string("same"),
                changed ? kInk : kDim);
  }
}

}  // namespace

PanelRect StripRect() {
  return {kMargin, kStripTop, kColumnWidth - 2 * kMargin, kStripHeight};
}
// The same left edge and width as the strip, so a given column lies at the same x in both and only
// the span shown differs.
PanelRect MagnifierRect() {
  return {kMargin, kMagnifierTop, kColumnWidth - 2 * kMargin, kStripHeight};
}

// Gives the part of the frame to magnify around a run: six times the run's length, but no less
// than kLeastMagnified and no more than the frame. The run sits in the middle unless that would
// cross an end of the frame.
TickSpan MagnifiedAround(const platform::EventRun& run, TickSpan frame) {
  const platform::Tick length = frame.end - frame.begin;
  const platform::Tick width = std::min(std::max((run.end - run.begin) * 6, kLeastMagnified),
                                        length);
  const platform::Tick middle = run.begin + (run.end - run.begin) / 2;
  // In a frame of 0 to 10000 with a width of 600, a run of 5000 to 5100 gives 4750 to 5350, and
  // one of 200 to 300 is pushed right to 0 to 600. Comparing before subtracting avoids going below
  // zero, and since the width is at most the frame's length the clamp's limits stay in order.
  const platform::Tick begin =
      std::clamp(middle > width / 2 ? middle - width / 2 : 0, frame.begin, frame.end - width);
  return {begin, begin + width};
}

// Finds the run under a point of a strip showing `span`. The caller passes the rectangle and span
// that were drawn together, so the strip and the magnifier share this search.
std::optional<std::size_t> RunAt(const platform::FrameEvents& events, const PanelRect& strip,
                                 TickSpan span, int x, int y) {
  if (!strip.Contains(x, y)) return std::nullopt;
  // Takes off the spare pixel at the top, then divides by the lane height: 7 pixels down is (7 -
  // 1) / 3 = lane 2. The clamp gives the spare pixels at the top and bottom to the nearest lane.
  const int lane = std::clamp((y - strip.y - 1) / kLaneHeight, 0,
                              static_cast<int>(platform::kEventKindCount) - 1);
  // The run of that lane under the pointer, or the nearest within two pixels: a short run is
  // drawn a pixel wide.
  std::optional<std::size_t> best;
  // One more than the allowed distance, because a candidate has to be strictly nearer than the
  // best so far.
  int best_distance = 3;
  const auto runs = events.run_list();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (static_cast<int>(runs[i].kind) != lane) continue;
    const auto columns = RunColumns(runs[i], span, strip.width);
    if (!columns) continue;
    const auto [from, to] = *columns;
    const int at = x - strip.x;
    // Columns are half-open, so the first pixel right of a run is at distance 1. For [80, 81),
    // columns 78 and 82 are both 2 away and still hit, while 83 is 3 away and misses.
    const int distance = at < from ? from - at : at >= to ? at - to + 1 : 0;
    // On equal distances the earlier run in the list is kept.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Tabs stand 46 pixels apart, 44 and a gap of 2. The index is not limited here, so a large one
// gives a rectangle beyond the column.
PanelRect BlockTabRect(std::size_t index) {
  return {kBlocksX + static_cast<int>(index) * (kBlockTabWidth + 2), kBlockTabTop, kBlockTabWidth,
          12};
}
PanelRect BlockPictureRect() {
  return {kBlocksX, kBlockPictureTop, 320, 200};
}
// Three pixels under the 200 rows of the picture; its height of 10 holds five lines of 320 bytes
// drawn double.
PanelRect BlockBandRect() {
  return {kBlocksX, kBlockPictureTop + 203, 320, 10};
}
// From just above the heading's rule to the very bottom of the panel, so a click on the hint or on
// a line of the story counts as well.
PanelRect PinnedStoryRect() {
  return {kBlocksX, kPinnedTop - 4, kBlocksRight - kBlocksX, kPanelHeight - kPinnedTop + 4};
}
// 217 is the picture's 200 rows, the gap of 3, the band's 10 and another gap of 4. The legend and
// counts in DrawBlocks are placed from this rectangle and move with it.
PanelRect BlockAccessMapRect() {
  return {kBlocksX, kBlockPictureTop + 217, 320, 3 * kAccessLane};
}

// Sixteen swatches a row in index order: 2Ah is 42, so column 10 of row 2, at x 8 + 120 = 128 and
// y 32 + 24 = 56.
PanelRect SwatchRect(std::uint8_t index) {
  return {kMargin + (index % 16) * kCell, kGridTop + (index / 16) * kCell, kCell, kCell};
}
PanelRect EntrySwatchRect() {
  return {kSideX, kGridTop + 12, kRight - kSideX, 40};
}
PanelRect CursorSwatchRect() {
  return {kRight - 32, kPixelTop + 11, 32, 20};
}
PanelRect PinnedSwatchRect() {
  return {kRight - 32, kPixelTop + 35, 32, 20};
}
// The clickable area is half the column's width, so the words work as well as the box.
PanelRect ShadeToggleRect() {
  return {kMargin, kToggleTop, kColumnWidth / 2 - kMargin, 12};
}
PanelRect OffscreenToggleRect() {
  return {kColumnWidth / 2, kToggleTop, kColumnWidth / 2 - kMargin, 12};
}
PanelRect OffscreenStripRect() {
  return {kMargin + 0, kToggleTop + 14, 320, 5};
}

// Works from the layout alone, in panel coordinates, and returns the first area that holds the
// point. It knows nothing of what the inspector has, so the caller must check a hit against the
// current state. A default PanelHit means nothing was hit.
PanelHit HitTestPanel(int x, int y) {
  const PanelRect grid{kMargin, kGridTop, 16 * kCell, 16 * kCell};
  if (grid.Contains(x, y)) {
    const int column = (x - kMargin) / kCell;
    const int row = (y - kGridTop) / kCell;
    // The inverse of SwatchRect, sharing its margin, top and cell size.
    return {PanelHit::Kind::kSwatch, static_cast<std::uint8_t>(row * 16 + column)};
  }
  if (ShadeToggleRect().Contains(x, y)) return {PanelHit::Kind::kShadeToggle, 0};
  if (StripRect().Contains(x, y)) return {PanelHit::Kind::kStrip, 0};
  if (MagnifierRect().Contains(x, y)) return {PanelHit::Kind::kMagnifier, 0};
  if (OffscreenToggleRect().Contains(x, y)) return {PanelHit::Kind::kOffscreenToggle, 0};
  // Goes over every possible slot, so the index returned may belong to a tab that is not drawn or
  // has no block.
  for (std::size_t i = 0; i < platform::kMaxWatchedBlocks; ++i) {
    if (BlockTabRect(i).Contains(x, y)) {
      return {PanelHit::Kind::kBlockTab, static_cast<std::uint8_t>(i)};
    }
  }
  const PanelRect picture = BlockPictureRect();
  if (picture.Contains(x, y)) {
    // The byte offset from 320 bytes a row: 10 rows down and 5 across is 3205. In a block smaller
    // than the picture it can lie past the block's last byte.
    return {PanelHit::Kind::kBlockByte, 0,
            static_cast<std::uint32_t>((y - picture.y) * 320 + (x - picture.x))};
  }
  const PanelRect band = BlockBandRect();
  if (band.Contains(x, y)) {
    return {PanelHit::Kind::kBlockByte, 0,
            platform::kVisibleBytes +
                static_cast<std::uint32_t>((y - band.y) / 2 * 320 + (x - band.x))};
  }
  if (PinnedStoryRect().Contains(x, y)) return {PanelHit::Kind::kPinnedStory, 0};
  return {};
}

// Repaints the whole panel on each call, so nothing from an earlier frame needs erasing. The
// buffer must have room for kPanelHeight rows of kPanelWidth pixels at the given pitch.
void DrawInspectorPanel(const Inspector& inspector, std::uint32_t* pixels, std::size_t pitch,
                        PixelOrder order) {
  PanelCanvas canvas(pixels, pitch, kPanelWidth, kPanelHeight, order);
  canvas.Fill({0, 0, kPanelWidth, kPanelHeight}, kPanelBackground);
  // A rule down the left edge, between the picture and the panel.
  canvas.Fill({0, 0, 1, kPanelHeight}, kRule);
  DrawTitle(canvas, inspector);
  DrawGrid(canvas, inspector);
  DrawDescribedEntry(canvas, inspector);
  DrawPixels(canvas, inspector);
  DrawCounts(canvas, inspector);
  DrawStrip(canvas, inspector);
  // Comes after the counts and the strip, because its flag and words are laid over both.
  DrawPartBegins(canvas, inspector);
  DrawToggles(canvas, inspector);
  // A rule between the columns.
  canvas.Fill({kColumnWidth, 0, 1, kPanelHeight}, kRule);
  DrawBlocks(canvas, inspector);
  DrawPinnedStory(canvas, inspector);
}

}  // namespace host
