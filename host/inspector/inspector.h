// The inspector: what a front-end's panel beside the picture shows of the frame on the screen,
// and what it keeps from frame to frame. Plain C++ over the frames the machine hands over; the
// panel's pixels are drawn by host/inspector/inspector_panel.h, and a front-end only passes on
// the frames and the pointer.
//
// On each frame:   TakeFrame for every frame handed over (Screen::FrameTaken), shown or not,
//                  so that "changed" means since the frame before; then ShowFrame for the one
//                  put on the screen (it takes the frame itself when TakeFrame did not).
// On the pointer:  PointAtPixel / ClickPixel over the picture (PicturePixelAt turns a point of
//                  the picture's place into a pixel), PointAtPanel / ClickPanel over the panel,
//                  PointerLeft when it leaves both.
// To draw:         when version() has changed, DrawInspectorPanel (inspector_panel.h), and with
//                  shade_changed(), TintChanged over the converted picture.
// Nothing here keeps a reference into a frame: what the panel needs is copied (TakeFrame copies
// the 64 KiB of video memory, so a front-end passes frames on only while its panel is open).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/picture/picture_geometry.h"
#include "platform/frame.h"

namespace host {

// A pixel of the 320 x 200 picture.
struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// One pixel as the frame on the screen has it: of video memory, or of one of the program's
// blocks of main memory, which have the same 320-byte rows (rows 200 and on: the band past the
// picture).
struct PixelReadout {
  std::string source;  // the block's name ("dos1", "heap2"); empty for video memory
  PixelPoint at;
  std::uint16_t offset = 0;  // in its memory: y * 320 + x
  std::uint8_t index = 0;    // the byte there: a DAC entry
  platform::DacEntry entry;  // that entry's 6-bit components
};

// A stretch of a frame's time, in ticks from the frame's start: [begin, end).
struct TickSpan {
  platform::Tick begin = 0;
  platform::Tick end = 0;
  friend bool operator==(const TickSpan&, const TickSpan&) = default;
};

// The least time the strip's magnifier spans: 24 us, where a DAC write (4 us) is a sixth of it.
inline constexpr platform::Tick kLeastMagnified = 4'834;

// The pinned pixel's byte in the frames before, oldest first.
inline constexpr std::size_t kPinnedHistory = 16;

// The pixel under a point of the picture shown at `place` (window or canvas pixels): the one
// whose scaled area holds the point's centre, as nearest-neighbour scaling shows it; none off
// the picture.
std::optional<PixelPoint> PicturePixelAt(int x, int y, const PictureRect& place);

// Shades the pixels of a converted picture whose flag in `changed` (320 x 200, row by row) is
// set: each becomes half its colour and half magenta, in either pixel order (red and blue are
// alike). The picture lies at `place` in `pixels` (row y at pixels + y * pitch), scaled
// nearest-neighbour as FrameConverter scales it; {0, 0, 320, 200} for a plain 320 x 200 one.
void TintChanged(std::uint32_t* pixels, std::size_t pitch, const PictureRect& place,
                 std::span<const std::uint8_t> changed);

class Inspector {
 public:
  Inspector();

  void TakeFrame(const platform::Frame& frame);
  void ShowFrame(const platform::Frame& frame);

  // The pointer over the picture at `pixel` (none: over the picture's border).
  void PointAtPixel(std::optional<PixelPoint> pixel);
  // Pins `pixel`, to follow its byte frame to frame; a click on the pinned pixel lets it go.
  void ClickPixel(PixelPoint pixel);
  // The pointer over the picture of the selected block at byte `offset` of it (none: off it),
  // and a click there, which pins that byte as ClickPixel pins one of video memory.
  void PointAtBlock(std::optional<std::uint32_t> offset);
  void ClickBlock(std::uint32_t offset);
  // Which of the program's blocks the panel pictures.
  void SelectBlock(std::size_t index);
  // The pointer over the panel at (x, y) in panel pixels (inspector_panel.h's kPanelWidth x
  // kPanelHeight).
  void PointAtPanel(int x, int y);
  // A click there: a swatch picks its entry (again: lets it go), a toggle switches.
  void ClickPanel(int x, int y);
  void PointerLeft();

  bool shade_changed() const { return shade_changed_; }
  bool show_offscreen() const { return show_offscreen_; }
  void set_shade_changed(bool on);
  void set_show_offscreen(bool on);

  // The part of the show the shown frame belongs to (phases.h), told by the front-end, which
  // tracks it over every frame of the run, the panel open or not.
  // `begins_here`: the shown frame is the part's first (phases.h's marks).
  void set_phase(std::string phase, bool begins_here = false);
  const std::string& phase() const { return phase_; }
  bool phase_begins_here() const { return phase_begins_here_; }

  // Changes whenever anything the panel or the tint shows does.
  std::uint64_t version() const { return version_; }

  // --- What the panel shows ---
  bool has_frame() const { return has_frame_; }
  std::uint64_t frame_number() const { return shown_number_; }
  platform::VideoMode mode() const { return mode_; }
  // The shown frame's 65,536 bytes of video memory and its palette.
  std::span<const std::uint8_t> bytes() const { return {shown_bytes_.data(), shown_bytes_.size()}; }
  const platform::Palette& palette() const { return palette_; }
  // Its events; none for a frame made outside a machine.
  const std::optional<platform::FrameEvents>& events() const { return events_; }
  // 320 x 200 flags: 1 where the shown frame's byte differs from the frame before it (from the
  // frame shown before, when the one before was not taken); all 0 for the first frame.
  std::span<const std::uint8_t> changed_mask() const { return changed_; }
  std::uint32_t changed_count() const { return changed_count_; }
  bool changed_since_previous() const { return compared_with_previous_; }

  // The program's blocks of main memory as the shown frame has them, in the order the machine
  // handed them over; the selected one's bytes, and the flags (one a byte) of those that differ
  // from the frame before, as changed_mask() is for video memory.
  std::size_t block_count() const { return blocks_.size(); }
  const std::string& block_name(std::size_t index) const { return blocks_[index].name; }
  std::size_t selected_block() const { return selected_block_; }
  std::span<const std::uint8_t> block_bytes() const;
  std::span<const std::uint8_t> block_changed_mask() const { return block_changed_; }
  std::uint32_t block_changed_count() const { return block_changed_count_; }
  // The machine's counts of the selected block in the shown frame; none when it has none.
  std::optional<platform::BlockCounts> block_counts() const;

  std::optional<PixelReadout> cursor_pixel() const;
  std::optional<PixelReadout> pinned_pixel() const;
  // The pinned byte in up to kPinnedHistory frames up to the one shown, oldest first.
  std::span<const std::uint8_t> pinned_history() const { return {history_.data(), history_count_}; }
  // The frame each of those was taken from.
  std::span<const std::uint64_t> pinned_history_frames() const {
    return {history_frames_.data(), history_count_};
  }
  // What wrote the byte last as of each of those frames, as the machine saw it: in video
  // memory "CPU store", "block move" or "mode set"; in a block "moved in" (a block move into
  // it that frame) or "program's stores" (its own code; the machine sees only the value
  // changed). Empty where the frame does not say.
  std::span<const char* const> pinned_history_writers() const {
    return {history_writers_.data(), history_count_};
  }
  // Where the pinned byte's value came from, in lines for the panel (provenance.h), asked for
  // by a viewer key: it holds while the pin and the state shown (its operations) stay.
  void set_provenance(std::vector<std::string> lines, std::uint64_t operations);
  const std::vector<std::string>& provenance() const { return provenance_; }
  // Counts the clicks on the pinned byte's section, each a request for its story, which the
  // player makes (it has the run's inputs).
  std::uint64_t provenance_asks() const { return provenance_asks_; }
  std::optional<std::uint8_t> hovered_entry() const { return hovered_entry_; }
  // The run of the shown frame's event strip picked by a click (another click there, or the
  // next frame, lets it go): its index in events()->run_list().
  std::optional<std::size_t> picked_run() const { return picked_run_; }
  // The time the strip spans: the frame's; for a state held within its frame (after a step, or
  // where a run ended), a whole frame's, so that the stop falls where it did in the frame.
  TickSpan strip_span() const;
  // Where the shown state stands in its frame when it is such a state: ticks from the frame's
  // start, and the machine's operations ended by then.
  std::optional<platform::Tick> stopped_at() const;
  std::uint64_t shown_operations() const { return shown_operations_; }
  // The part of the frame the strip's magnifier shows: around the run picked on the strip (kept
  // while runs are picked in the magnifier itself), else the time up to where the state stops;
  // none otherwise.
  std::optional<TickSpan> magnified() const;
  std::optional<std::uint8_t> picked_entry() const { return picked_entry_; }
  // The entry the panel describes: the swatch under the pointer, else the picked one, else that
  // of the pixel under the pointer, else that of the pinned pixel.
  std::optional<std::uint8_t> described_entry() const;

 private:
  // A byte the pointer or the pin is on: in video memory (block -1) or in a block.
  struct Spot {
    int block = -1;
    PixelPoint at;
    friend bool operator==(const Spot&, const Spot&) = default;
  };
  struct HeldBlock {
    std::string name;
    // The newest frame taken and the one before; the one shown and the one before it.
    std::vector<std::uint8_t> taken, before, shown, previous;
  };
  PixelReadout Readout(const Spot& spot) const;
  void Changed() { ++version_; }
  void PushHistory(std::uint8_t byte, std::uint64_t frame, const char* writer);
  std::optional<std::uint8_t> TakenByte(const Spot& spot) const;
  const char* WriterOf(const Spot& spot, const platform::Frame& frame) const;
  void CompareBlock();

  // The newest frame taken, and the one before it.
  std::vector<std::uint8_t> taken_;
  std::vector<std::uint8_t> before_;
  std::uint64_t taken_number_ = 0;
  bool has_taken_ = false;
  bool has_before_ = false;

  std::vector<std::uint8_t> shown_bytes_;
  std::uint64_t shown_number_ = 0;
  bool has_frame_ = false;
  platform::VideoMode mode_ = platform::VideoMode::kGraphics320x200;
  platform::Palette palette_{};
  std::optional<platform::FrameEvents> events_;
  std::vector<std::uint8_t> changed_;
  std::uint32_t changed_count_ = 0;
  bool compared_with_previous_ = false;

  std::vector<HeldBlock> blocks_;
  std::size_t selected_block_ = 0;
  std::vector<std::uint8_t> block_changed_;
  std::uint32_t block_changed_count_ = 0;

  std::optional<Spot> cursor_;
  std::optional<Spot> pinned_;
  std::array<std::uint8_t, kPinnedHistory> history_{};
  std::array<std::uint64_t, kPinnedHistory> history_frames_{};
  std::array<const char*, kPinnedHistory> history_writers_{};
  std::size_t history_count_ = 0;
  std::uint64_t history_last_frame_ = 0;
  std::optional<std::uint8_t> hovered_entry_;
  std::optional<std::uint8_t> picked_entry_;
  std::optional<std::size_t> picked_run_;
  std::optional<TickSpan> zoom_;
  bool mid_frame_ = false;
  std::uint64_t shown_operations_ = 0;
  std::string phase_;
  bool phase_begins_here_ = false;
  std::vector<std::string> provenance_;
  std::uint64_t provenance_operations_ = 0;
  std::uint64_t provenance_asks_ = 0;
  bool shade_changed_ = false;
  bool show_offscreen_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace host
