// cheerfire: a rising fire on a grid of 160 x 100 cells of 2 x 2 pixels, over which sixteen
// short messages in the ROM 8 x 8 font are first shown crisp and then stamped into the fire to
// burn away. Esc (pressed or released) fades the palette to white, then to black, and ends it.
//
// The fire lives in FireCanvas; each picture is composed in DisplayCanvas and copied to
// VideoMemory once per frame, right after a retrace begins. Both canvases have the layout of
// mode 13h video memory: 320 bytes per pixel row, byte 320 y + x is pixel (x, y).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"

namespace cheerfire {

inline constexpr std::uint16_t kCanvasBytes = 64'000;
inline constexpr std::uint16_t kPixelRowBytes = 320;
inline constexpr std::uint16_t kPixelRows = 200;
inline constexpr std::uint16_t kGridColumns = 160;
inline constexpr std::uint16_t kGridRows = 100;
inline constexpr std::uint8_t kTextColour = 255;
inline constexpr std::uint16_t kGlyphCells = 8;  // a character covers 8 x 8 cells

// 64,000 bytes in the layout of VideoMemory.
using Canvas = std::span<std::uint8_t>;
// A length-prefixed text: its size is the length byte (0-255), its bytes the character codes.
using Text = std::string_view;

// The target of the one copy that goes to the adapter rather than to another canvas.
struct VideoMemoryWindow {};
inline constexpr VideoMemoryWindow VideoMemory{};

struct CheerFire {
  explicit CheerFire(platform::Machine& pc) : machine(pc) {}

  // Canvas and text (canvas.cpp). Nothing clips: every caller keeps 0 <= x < 160, 0 <= y < 100.
  void FillRowOffsets();
  void FillCanvas(Canvas canvas, std::uint8_t colour);
  void CopyCanvas(Canvas source, Canvas target);
  void CopyCanvas(Canvas source, VideoMemoryWindow target);
  void PutCell(std::uint16_t x, std::uint16_t y, std::uint8_t colour, Canvas canvas) {
    // No caller passes a cell outside the grid; one that did would write nothing rather than
    // stray past the canvas (or past RowOffsets).
    if (x >= kGridColumns || y >= kGridRows) return;
    const auto o = static_cast<std::uint16_t>(RowOffsets[2u * y] + 2u * x);
    // Two 16-bit stores of the colour doubled, one per pixel row of the cell.
    canvas[o] = colour;
    canvas[o + 1u] = colour;
    canvas[o + kPixelRowBytes] = colour;
    canvas[o + kPixelRowBytes + 1u] = colour;
  }
  void DrawGlyph(std::uint16_t x, std::uint16_t y, std::uint8_t code, Canvas canvas);
  void DrawText(std::uint16_t x, std::uint16_t y, Text text, Canvas canvas);

  // Palette ramps and fades (palette.cpp).
  void RampPalette(std::int16_t first, std::int16_t last, std::int16_t r0, std::int16_t g0,
                   std::int16_t b0, std::int16_t r1, std::int16_t g1, std::int16_t b1);
  void LoadFirePalette();
  void FadeOutPalette();

  // The fire itself (fire_filter.cpp): steps 1 and 2 of a frame.
  void SeedFire();
  void FilterFire();

  // The program (fire_program.cpp).
  void FireStartUp();
  void FireLoop();
  void FireShutDown();
  // One frame's picture up to the retrace wait: seeds, filter, stamp, counter, copy, overlay.
  void ComposeFrame();
  void StampMessage();
  void OverlayMessage();
  // The key test after each frame is shown: true on Esc pressed or released.
  bool KeyTestEndsLoop();

  platform::Machine& machine;
  Canvas FireCanvas;
  Canvas DisplayCanvas;
  // Entry i is the offset of pixel row i; cell row y uses entry 2y.
  std::array<std::uint16_t, kPixelRows> RowOffsets{};
  // Upper four bits: the message; lower four: the phase within its 16 frames. Wraps 255 -> 0.
  std::uint8_t FrameCounter = 0;
};

// The program's entry: start-up, the frame loop until Esc, the fade, shut-down, exit code 0.
void Run(platform::Machine& machine);

}  // namespace cheerfire
