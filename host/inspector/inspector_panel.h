// The inspector's panel: what an Inspector (host/inspector/inspector.h) holds, drawn into a
// kPanelWidth x kPanelHeight buffer of 32-bit pixels in the machine's ROM font, the same in
// every front-end, which scales it by a whole number beside its picture. Its left column, top
// down:
// the 256 DAC entries as a 16 x 16 grid of swatches (the entries written this frame outlined)
// with the entry described beside it; the pixel under the cursor and the pinned one, with the
// pinned byte's last frames; the frame's counts and its event strip; the two toggles, and the
// bytes past the visible picture when the second is on. Its right column: the program's own
// blocks of main memory, one at a time (its picture in the palette, the band past row 200
// below it, its access map and its counts), and the pinned byte's last values with the frames
// they were taken from.
//
// The rectangles below are in panel pixels, for a front-end's hit tests and for tests that
// read a panel back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/inspector/inspector.h"
#include "host/inspector/panel_canvas.h"
#include "host/picture/frame_converter.h"

namespace host {

inline constexpr int kPanelWidth = 672;
inline constexpr int kPanelHeight = 476;

// The outlines of the palette's swatches, 0xRRGGBB, innermost first in precedence: the entry
// under the pointer (or of the pixel under it), the picked one, the ones written this frame.
inline constexpr std::uint32_t kCursorOutline = 0xFFFFFF;
inline constexpr std::uint32_t kPickedOutline = 0x3FD8FF;
inline constexpr std::uint32_t kWrittenOutline = 0xFFC83C;
inline constexpr std::uint32_t kPanelBackground = 0x1A1D23;

// DAC entry `index`'s cell of the grid, its outline ring included (the colour lies inside it,
// one pixel in).
PanelRect SwatchRect(std::uint8_t index);
// The colour of the entry described, of the pixel under the cursor and of the pinned pixel.
PanelRect EntrySwatchRect();
PanelRect CursorSwatchRect();
PanelRect PinnedSwatchRect();
// The rows that switch the toggles.
PanelRect ShadeToggleRect();
PanelRect OffscreenToggleRect();
// The bytes 64,000-65,535 as 320 x 5 rows of their colours, a panel pixel each.
PanelRect OffscreenStripRect();

// The event strip: a lane for each kind of event, in the order of platform::EventKind, over the
// inspector's strip_span(); and under it the magnifier, the same lanes over magnified().
PanelRect StripRect();
PanelRect MagnifierRect();
// The run of the frame's events drawn under (x, y) of `strip` showing `span`, or the nearest
// one in its lane within two pixels; none elsewhere.
std::optional<std::size_t> RunAt(const platform::FrameEvents& events, const PanelRect& strip,
                                 TickSpan span, int x, int y);
// The magnifier's span for a run picked on the strip: the run in the middle of six times its
// length, or of kLeastMagnified where that is longer, within `frame`.
TickSpan MagnifiedAround(const platform::EventRun& run, TickSpan frame);

// The blocks' tabs, `index` counted in the order the machine handed them over.
PanelRect BlockTabRect(std::size_t index);
// The selected block's bytes 0-63,999 as 320 x 200 panel pixels, and the band past them (up to
// 65,536 bytes) as the offscreen strip shows video memory's: 320 x 5 rows, 1 x 2 pixels each.
PanelRect BlockPictureRect();
PanelRect BlockBandRect();
// Its access map: a lane each for the bytes changed, moved in and moved out this frame, a
// column for each 320th of the block.
PanelRect BlockAccessMapRect();

// The pinned byte's section: a click there asks where its value came from.
PanelRect PinnedStoryRect();

struct PanelHit {
  enum class Kind {
    kNone, kSwatch, kShadeToggle, kOffscreenToggle, kStrip, kMagnifier, kBlockTab, kBlockByte,
    kPinnedStory };
  Kind kind = Kind::kNone;
  std::uint8_t entry = 0;    // for kSwatch; the tab's index for kBlockTab
  std::uint32_t offset = 0;  // for kBlockByte: the byte of the selected block
  friend bool operator==(const PanelHit&, const PanelHit&) = default;
};
PanelHit HitTestPanel(int x, int y);

// Draws the whole panel (row y at pixels + y * pitch, kPanelWidth pixels a row).
void DrawInspectorPanel(const Inspector& inspector, std::uint32_t* pixels, std::size_t pitch,
                        PixelOrder order);

}  // namespace host
