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
constexpr std::array<std::uint32_t, platform::kEventKindCount> kKindColour = {
    0xFFC83C,  // DAC writes: as the written swatches' outline
    0x4FD0E8,  // video memory writes
    0xF0643C,  // block moves
    0x6C7888,  // waits
};
constexpr std::array<const char*, platform::kEventKindCount> kKindName = {"DAC", "video", "block",
                                                                          "wait"};

constexpr int kMargin = 8;
constexpr int kRight = kPanelWidth - kMargin;
constexpr int kCell = 12;
constexpr int kGridTop = 32;
constexpr int kSideX = kMargin + 16 * kCell + 10;  // the described entry, right of the grid
constexpr int kPixelTop = 234;
constexpr int kHistoryTop = 294;
constexpr int kFrameTop = 316;
constexpr int kStripTop = 392;
constexpr int kLaneHeight = 5;
constexpr int kToggleTop = 436;

std::uint32_t Rgb(const platform::DacEntry& entry) {
  return std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
         std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
         platform::WidenDacComponent(entry.blue);
}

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
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

std::string Hex(std::uint32_t rgb) {
  return Format("#%06X", static_cast<unsigned>(rgb));
}

void Heading(PanelCanvas& canvas, int y, const char* title, const std::string& note) {
  canvas.Fill({kMargin, y - 5, kPanelWidth - 2 * kMargin, 1}, kRule);
  canvas.Text(kMargin, y, title, kHeading);
  canvas.TextRight(kRight, y, note, kDim);
}

// A swatch of `rgb` in a thin frame, or an empty well.
void Swatch(PanelCanvas& canvas, const PanelRect& rect, std::optional<std::uint32_t> rgb) {
  canvas.Fill(rect, kRule);
  canvas.Fill({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, rgb ? *rgb : kWell);
}

void DrawTitle(PanelCanvas& canvas, const Inspector& inspector) {
  canvas.Text(kMargin, 5, "INSPECTOR", kInk);
  if (!inspector.has_frame()) return;
  std::string note = "frame " + Grouped(inspector.frame_number());
  if (inspector.mode() == platform::VideoMode::kText80x25) note = "text mode  " + note;
  canvas.TextRight(kRight, 5, note, kInk);
}

void DrawGrid(PanelCanvas& canvas, const Inspector& inspector) {
  const auto& events = inspector.events();
  const std::optional<std::uint8_t> picked = inspector.picked_entry();
  std::optional<std::uint8_t> pointed = inspector.hovered_entry();
  if (!pointed) {
    if (const auto cursor = inspector.cursor_pixel()) pointed = cursor->index;
  }
  int written = 0;
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<std::uint8_t>(i);
    const PanelRect cell = SwatchRect(index);
    canvas.Fill({cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2},
                Rgb(inspector.palette()[index]));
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
  int y = kGridTop + 16 * kCell - 30;
  for (const auto& [colour, words] : legend) {
    canvas.Outline({x, y, 8, 8}, colour);
    canvas.Text(x + 12, y, words, kDim);
    y += 11;
  }
}

void DrawPixelRow(PanelCanvas& canvas, int y, const char* label,
                  const std::optional<PixelReadout>& pixel, const PanelRect& swatch,
                  const char* absent) {
  const int after = canvas.Text(kMargin, y, label, kDim);
  if (!pixel) {
    canvas.Text(after, y, absent, kDim);
    Swatch(canvas, swatch, std::nullopt);
    return;
  }
  int x = canvas.Text(after, y, "x ", kDim);
  x = canvas.Text(x, y, Format("%3d", pixel->at.x), kInk);
  x = canvas.Text(x, y, "  y ", kDim);
  x = canvas.Text(x, y, Format("%3d", pixel->at.y), kInk);
  x = canvas.Text(x, y, "  offset ", kDim);
  canvas.Text(x, y, Format("%04Xh", unsigned{pixel->offset}), kInk);
  const int index_x = canvas.Text(after, y + 11, "index ", kDim);
  const std::uint32_t rgb = Rgb(pixel->entry);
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
  if (!pinned) return;
  // The pinned byte in the frames up to this one, oldest first, each on its colour.
  const auto history = inspector.pinned_history();
  for (std::size_t i = 0; i < history.size(); ++i) {
    const PanelRect cell{kMargin + static_cast<int>(i) * 20, kHistoryTop, 18, 12};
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
      {"work us", platform::TicksToMicroseconds(events->work_ticks())},
      {"wait us", platform::TicksToMicroseconds(events->wait_ticks)},
  }};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int x = kMargin + static_cast<int>(i % 2) * 8 * 20;
    const int y = kFrameTop + 12 + static_cast<int>(i / 2) * 10;
    canvas.Text(x, y, cells[i].first, kDim);
    canvas.TextRight(x + 8 * 19, y, Grouped(cells[i].second), kInk);
  }
}

// The frame as a bar, a lane a kind, each run drawn at its time (at least a pixel wide).
void DrawStrip(PanelCanvas& canvas, const Inspector& inspector) {
  const auto& events = inspector.events();
  const int width = kPanelWidth - 2 * kMargin;
  const PanelRect bar{kMargin, kStripTop, width, 4 * kLaneHeight + 2};
  canvas.Fill(bar, kWell);
  if (!events) return;
  const platform::Tick length = std::max<platform::Tick>(events->length, 1);
  auto column = [&](platform::Tick t) {
    return static_cast<int>(std::min<platform::Tick>(t, length) *
                            static_cast<platform::Tick>(width) / length);
  };
  // A line each millisecond, and the retrace at the frame's start, when the picture was taken.
  const auto millisecond = static_cast<platform::Tick>(platform::kTicksPerSecond / 1000);
  for (platform::Tick t = millisecond; t < length; t += millisecond) {
    canvas.Fill({kMargin + column(t), kStripTop, 1, bar.height}, 0x22262D);
  }
  canvas.Fill({kMargin, kStripTop, std::max(1, column(platform::kRetraceTicks)), bar.height},
              kRule);
  for (const platform::EventRun& run : events->run_list()) {
    const auto kind = static_cast<std::size_t>(run.kind);
    const int from = column(run.begin);
    const int to = std::max(from + 1, column(run.end));
    canvas.Fill(
        {kMargin + std::min(from, width - 1), kStripTop + 1 + static_cast<int>(kind) * kLaneHeight,
         std::min(to, width) - std::min(from, width - 1), kLaneHeight},
        kKindColour[kind]);
  }
  int x = kMargin;
  const int y = kStripTop + bar.height + 4;
  for (std::size_t kind = 0; kind < platform::kEventKindCount; ++kind) {
    canvas.Fill({x, y, 8, 8}, kKindColour[kind]);
    x = canvas.Text(x + 11, y, kKindName[kind], kDim) + 10;
  }
  if (events->capped) canvas.TextRight(kRight, y, "capped", kWrittenOutline);
}

void DrawToggle(PanelCanvas& canvas, const PanelRect& row, bool on, const std::string& words) {
  const PanelRect box{row.x, row.y + 1, 10, 10};
  canvas.Outline(box, on ? kInk : kDim);
  if (on) canvas.Fill({box.x + 2, box.y + 2, 6, 6}, kHeading);
  canvas.Text(row.x + 16, row.y + 2, words, on ? kInk : kDim);
}

void DrawToggles(PanelCanvas& canvas, const Inspector& inspector) {
  canvas.Fill({kMargin, kToggleTop - 4, kPanelWidth - 2 * kMargin, 1}, kRule);
  DrawToggle(canvas, ShadeToggleRect(), inspector.shade_changed(), "shade the changed pixels");
  DrawToggle(canvas, OffscreenToggleRect(), inspector.show_offscreen(),
             "bytes 64,000-65,535 below");
  const PanelRect strip = OffscreenStripRect();
  canvas.Fill({strip.x - 1, strip.y - 1, strip.width + 2, strip.height + 2}, kRule);
  canvas.Fill(strip, kWell);
  if (!inspector.show_offscreen() || !inspector.has_frame()) return;
  const auto bytes = inspector.bytes();
  for (std::uint32_t i = 0; i < platform::kVideoMemorySize - platform::kVisibleBytes; ++i) {
    const std::uint8_t index = bytes[platform::kVisibleBytes + i];
    canvas.Fill(
        {strip.x + static_cast<int>(i % 320), strip.y + static_cast<int>(i / 320) * 2, 1, 2},
        Rgb(inspector.palette()[index]));
  }
}

}  // namespace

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
PanelRect ShadeToggleRect() {
  return {kMargin, kToggleTop, kPanelWidth - 2 * kMargin, 12};
}
PanelRect OffscreenToggleRect() {
  return {kMargin, kToggleTop + 12, kPanelWidth - 2 * kMargin, 12};
}
PanelRect OffscreenStripRect() {
  return {kMargin + 0, kToggleTop + 28, 320, 10};
}

PanelHit HitTestPanel(int x, int y) {
  const PanelRect grid{kMargin, kGridTop, 16 * kCell, 16 * kCell};
  if (grid.Contains(x, y)) {
    const int column = (x - kMargin) / kCell;
    const int row = (y - kGridTop) / kCell;
    return {PanelHit::Kind::kSwatch, static_cast<std::uint8_t>(row * 16 + column)};
  }
  if (ShadeToggleRect().Contains(x, y)) return {PanelHit::Kind::kShadeToggle, 0};
  if (OffscreenToggleRect().Contains(x, y)) return {PanelHit::Kind::kOffscreenToggle, 0};
  return {};
}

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
  DrawToggles(canvas, inspector);
}

}  // namespace host
