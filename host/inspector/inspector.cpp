/*
 * Keeps copies of machine frames in two generations, the newest taken and the one last shown, and
 * works out from them the change flags, the pinned byte's history and the readouts that a panel
 * draws. Frames enter through TakeFrame, and ShowFrame then promotes the taken bytes to the shown
 * ones, so it must compare before it copies. Pointer calls turn a position into a spot in video
 * memory or in a block, and panel clicks are first resolved by HitTestPanel. State changes that
 * need a redraw raise one version counter, and calls that alter nothing leave it alone.
 */
#include "host/inspector/inspector.h"

#include <algorithm>
#include <utility>

#include "host/inspector/inspector_panel.h"
#include "platform/video.h"

namespace host {

namespace {

// Held as int so that arithmetic and comparisons with coordinates that may be negative stay
// signed.
constexpr int kWidth = static_cast<int>(platform::kScreenWidth);
constexpr int kHeight = static_cast<int>(platform::kScreenHeight);

// Half the colour and half magenta (FF00FF), the alpha byte kept opaque.
constexpr std::uint32_t Tint(std::uint32_t colour) {
  // The mask drops each channel's lowest bit before the shift, so no bit slides into the channel
  // below. Half a channel is at most 7F, and adding 7F gives FE, so nothing carries either: white
  // FFFFFF becomes FE7FFE.
  return 0xFF000000u | (((colour & 0x00FEFEFEu) >> 1) + 0x007F007Fu);
}

}  // namespace

std::optional<PixelPoint> PicturePixelAt(int x, int y, const PictureRect& place) {
  if (place.width <= 0 || place.height <= 0) return std::nullopt;
  const std::int64_t dx = x - place.x;
  const std::int64_t dy = y - place.y;
  if (dx < 0 || dy < 0 || dx >= place.width || dy >= place.height) return std::nullopt;
  // The source pixel under the centre of output pixel (dx, dy), as the scaler samples it.
  const auto px = static_cast<int>((2 * dx + 1) * kWidth / (2 * std::int64_t{place.width}));
  // Doubling both sides keeps the half-pixel centre in whole numbers. At twice the height, dy 1
  // gives 3 * 200 / 800 = 0 and dy 2 gives 5 * 200 / 800 = 1; the last row, 399, gives 199, so the
  // result stays inside the picture.
  const auto py = static_cast<int>((2 * dy + 1) * kHeight / (2 * std::int64_t{place.height}));
  return PixelPoint{px, py};
}

// The pitch counts pixels, not bytes, as it is added to a 32-bit pointer. Nothing is clipped here:
// the whole of `place` must lie inside the buffer. An empty place or a mask shorter than the
// picture leaves the pixels untouched.
void TintChanged(std::uint32_t* pixels, std::size_t pitch, const PictureRect& place,
                 std::span<const std::uint8_t> changed) {
  if (place.width <= 0 || place.height <= 0 || changed.size() < platform::kVisibleBytes) return;
  // The source column of each output column is the same on every row, so the division is done once
  // per column, not once per pixel.
  std::vector<std::uint16_t> columns(static_cast<std::size_t>(place.width));
  for (int dx = 0; dx < place.width; ++dx) {
    columns[static_cast<std::size_t>(dx)] =
        static_cast<std::uint16_t>((2 * dx + 1) * kWidth / (2 * place.width));
  }
  for (int dy = 0; dy < place.height; ++dy) {
    const auto source_row = static_cast<std::size_t>((2 * std::int64_t{dy} + 1) * kHeight /
                                                     (2 * std::int64_t{place.height}));
    const std::uint8_t* flags = changed.data() + source_row * platform::kScreenWidth;
    std::uint32_t* row =
        pixels + static_cast<std::size_t>(place.y + dy) * pitch + static_cast<std::size_t>(place.x);
    for (std::size_t dx = 0; dx < columns.size(); ++dx) {
      if (flags[columns[dx]] != 0) row[dx] = Tint(row[dx]);
    }
  }
}

// The buffers get their full size here because TakeFrame and ShowFrame copy into them by iterator,
// which does not grow a vector.
Inspector::Inspector()
    : taken_(platform::kVideoMemorySize),
      before_(platform::kVideoMemorySize),
      shown_bytes_(platform::kVideoMemorySize),
      changed_(platform::kVisibleBytes) {}

void Inspector::TakeFrame(const platform::Frame& frame) {
  if (has_taken_ && frame.number == taken_number_) return;
  // A run begun again from the start (a seek back) forgets what it showed after this frame.
  if (has_taken_ && frame.number < taken_number_) {
    // Clearing this also makes has_before_ false below, so the restarted run's frame is not
    // compared with one from the abandoned run as its predecessor.
    has_taken_ = false;
    history_count_ = 0;
  }
  // The last frame becomes the one before without a copy, and the older buffer is overwritten just
  // below.
  std::swap(taken_, before_);
  // Must be worked out before taken_number_ moves on. After frame 7, frame 8 has a predecessor but
  // frame 9 does not, and before_ is then not used for comparison.
  has_before_ = has_taken_ && taken_number_ + 1 == frame.number;
  std::copy(frame.video_memory.begin(), frame.video_memory.end(), taken_.begin());
  const std::size_t blocks = std::min(frame.blocks.size(), platform::kMaxWatchedBlocks);
  // The list grows but never shrinks, so a block index held by the selection, the cursor or the
  // pin stays in range.
  if (blocks_.size() < blocks) blocks_.resize(blocks);
  for (std::size_t i = 0; i < blocks; ++i) {
    HeldBlock& held = blocks_[i];
    held.name = platform::BlockName(frame.blocks[i]);
    std::swap(held.taken, held.before);
    held.taken.assign(frame.blocks[i].bytes.begin(), frame.blocks[i].bytes.end());
    // A block not held the frame before (new, or given new bytes) compares with itself.
    if (held.before.size() != held.taken.size()) held.before = held.taken;
  }
  taken_number_ = frame.number;
  has_taken_ = true;
  // Runs after the copies above, so the byte read is the new frame's. A pinned block now too short
  // to hold the offset adds no entry.
  if (pinned_) {
    if (const auto byte = TakenByte(*pinned_)) {
      PushHistory(*byte, frame.number, WriterOf(*pinned_, frame));
    }
  }
}

// Returns string literals, so the history can keep the bare pointers after the frame is gone.
const char* Inspector::WriterOf(const Spot& spot, const platform::Frame& frame) const {
  const auto offset = static_cast<std::size_t>(spot.at.y * kWidth + spot.at.x);
  if (spot.block < 0) {
    if (offset >= frame.video_writers.size()) return "";
    switch (static_cast<platform::VideoWriter>(frame.video_writers[offset])) {
      case platform::VideoWriter::kModeSet: return "mode set";
      case platform::VideoWriter::kCpuStore: return "CPU store";
      case platform::VideoWriter::kBlockMove: return "block move";
    }
    return "";
  }
  const auto block = static_cast<std::size_t>(spot.block);
  if (frame.events == nullptr || block >= frame.events->block_count) return "";
  const platform::BlockCounts& counts = frame.events->blocks[block];
  // The end is exclusive: with a range of 320 to 640, offset 639 counts as moved in and 640 does
  // not. Whatever lies outside is put down to the program's stores, whether or not it changed in
  // this frame.
  const bool moved_in = offset >= counts.moved_in_first && offset < counts.moved_in_end;
  return moved_in ? "moved in" : "program's stores";
}

std::optional<std::uint8_t> Inspector::TakenByte(const Spot& spot) const {
  const auto offset = static_cast<std::size_t>(spot.at.y * kWidth + spot.at.x);
  // Needs no bounds check, since video spots are made only from pixels that passed InPicture.
  // ClickPixel relies on this when it dereferences the result unchecked.
  if (spot.block < 0) return taken_[offset];
  const auto block = static_cast<std::size_t>(spot.block);
  if (block >= blocks_.size() || offset >= blocks_[block].taken.size()) return std::nullopt;
  return blocks_[block].taken[offset];
}

void Inspector::CompareBlock() {
  // Emptied first so that the resize below fills the mask with zeros; resizing alone would keep
  // old flags. An early return after the resize therefore means "nothing changed", with a mask of
  // the right length.
  block_changed_.clear();
  block_changed_count_ = 0;
  if (selected_block_ >= blocks_.size()) return;
  const HeldBlock& held = blocks_[selected_block_];
  block_changed_.resize(held.shown.size());
  if (held.previous.size() != held.shown.size() || !has_frame_) return;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < held.shown.size(); ++i) {
    const std::uint8_t differs = held.previous[i] != held.shown[i] ? 1 : 0;
    block_changed_[i] = differs;
    count += differs;
  }
  block_changed_count_ = count;
}

void Inspector::ShowFrame(const platform::Frame& frame) {
  TakeFrame(frame);
  // A state held after a step is new though its frame's number is not: another step in the
  // same frame ends after other operations.
  const bool shown = has_frame_ && frame.number == shown_number_ &&
                     frame.operations == shown_operations_ && !frame.at_retrace == mid_frame_;
  shown_operations_ = frame.operations;
  // A story explains the state at one operation count, so it is dropped once the frame shown
  // stands at another.
  if (!provenance_.empty() && frame.operations != provenance_operations_) {
    provenance_.clear();
    Changed();
  }
  if (shown) return;
  compared_with_previous_ = has_before_;
  changed_count_ = 0;
  if (has_before_ || has_frame_) {
    // When frame 14 follows frame 10 with none taken between, the comparison falls back to frame
    // 10's bytes, which shown_bytes_ holds until the copy further down. Only the visible part of
    // video memory is compared.
    const std::uint8_t* against = has_before_ ? before_.data() : shown_bytes_.data();
    const std::uint8_t* now = taken_.data();
    std::uint8_t* flags = changed_.data();
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < platform::kVisibleBytes; ++i) {
      const std::uint8_t differs = against[i] != now[i] ? 1 : 0;
      flags[i] = differs;
      count += differs;
    }
    changed_count_ = count;
  } else {
    std::fill(changed_.begin(), changed_.end(), std::uint8_t{0});
  }
  // Each block follows the same choice as video memory: the frame before, else the bytes last
  // shown if the size is unchanged, else itself, which flags nothing. `previous` has to be set
  // before `shown` is overwritten.
  for (HeldBlock& held : blocks_) {
    if (has_before_) {
      held.previous = held.before;
    } else if (held.shown.size() == held.taken.size()) {
      held.previous = held.shown;
    } else {
      held.previous = held.taken;
    }
    held.shown = held.taken;
  }
  std::copy(taken_.begin(), taken_.end(), shown_bytes_.begin());
  shown_number_ = frame.number;
  has_frame_ = true;
  mode_ = frame.mode;
  palette_ = frame.palette;
  if (frame.events != nullptr) {
    events_ = *frame.events;
  } else {
    events_.reset();
  }
  // The picked run is an index into the old events and the zoom a span of their time, so neither
  // means anything for the new frame.
  picked_run_.reset();
  zoom_.reset();
  mid_frame_ = !frame.at_retrace;
  shown_operations_ = frame.operations;
  // Comes after has_frame_ is set and the blocks are promoted, as it reads both.
  CompareBlock();
  Changed();
}

// The three arrays run in parallel and must shift together. When all 16 slots are full the oldest
// entry falls out, the count drops to 15 and the new one goes into slot 15.
void Inspector::PushHistory(std::uint8_t byte, std::uint64_t frame, const char* writer) {
  if (history_count_ == kPinnedHistory) {
    std::move(history_.begin() + 1, history_.end(), history_.begin());
    std::move(history_frames_.begin() + 1, history_frames_.end(), history_frames_.begin());
    std::move(history_writers_.begin() + 1, history_writers_.end(), history_writers_.begin());
    --history_count_;
  }
  history_frames_[history_count_] = frame;
  history_writers_[history_count_] = writer;
  // The count is raised last, as the two stores above use the same slot.
  history_[history_count_++] = byte;
}

namespace {

bool InPicture(PixelPoint pixel) {
  return pixel.x >= 0 && pixel.y >= 0 && pixel.x < kWidth && pixel.y < kHeight;
}

}  // namespace

void Inspector::PointAtPixel(std::optional<PixelPoint> pixel) {
  if (pixel && !InPicture(*pixel)) pixel.reset();
  // A hovered swatch takes precedence in described_entry, so it has to go once the pointer is over
  // the picture.
  if (hovered_entry_) {
    hovered_entry_.reset();
    Changed();
  }
  const std::optional<Spot> spot = pixel ? std::optional(Spot{-1, *pixel}) : std::nullopt;
  // Movement within one pixel ends here and causes no redraw.
  if (spot == cursor_) return;
  cursor_ = spot;
  Changed();
}

void Inspector::set_provenance(std::vector<std::string> lines, std::uint64_t operations) {
  // Refuses a story that arrives after the pin was released or the shown state moved on.
  if (!pinned_ || operations != shown_operations_) return;
  provenance_ = std::move(lines);
  provenance_operations_ = operations;
  Changed();
}

void Inspector::ClickPixel(PixelPoint pixel) {
  if (!InPicture(pixel)) return;
  // The history and story belong to the old pin, so they go whether this click moves the pin or
  // releases it.
  history_count_ = 0;
  provenance_.clear();
  const Spot spot{-1, pixel};
  if (pinned_ == spot) {
    pinned_.reset();
  } else {
    pinned_ = spot;
    // Starts the history with the newest frame taken. Its writer is left empty because no frame is
    // at hand to ask.
    if (has_taken_) PushHistory(*TakenByte(spot), taken_number_, "");
  }
  Changed();
}

void Inspector::PointAtBlock(std::optional<std::uint32_t> offset) {
  std::optional<Spot> spot;
  if (offset && selected_block_ < blocks_.size() &&
      *offset < blocks_[selected_block_].shown.size()) {
    // Splits the offset into 320-byte rows: offset 1000 is x 40, y 3. In a block y may reach 200
    // or more, which InPicture would refuse for video memory.
    spot = Spot{static_cast<int>(selected_block_),
                {static_cast<int>(*offset % platform::kScreenWidth),
                 static_cast<int>(*offset / platform::kScreenWidth)}};
  }
  if (hovered_entry_) {
    hovered_entry_.reset();
    Changed();
  }
  if (spot == cursor_) return;
  cursor_ = spot;
  Changed();
}

void Inspector::ClickBlock(std::uint32_t offset) {
  if (selected_block_ >= blocks_.size() || offset >= blocks_[selected_block_].shown.size()) return;
  history_count_ = 0;
  provenance_.clear();
  const Spot spot{static_cast<int>(selected_block_),
                  {static_cast<int>(offset % platform::kScreenWidth),
                   static_cast<int>(offset / platform::kScreenWidth)}};
  if (pinned_ == spot) {
    pinned_.reset();
  } else {
    pinned_ = spot;
    if (has_taken_) {
      // The offset was checked against the shown bytes, but the newest taken ones may be fewer, so
      // the read can come back empty.
      if (const auto byte = TakenByte(spot)) PushHistory(*byte, taken_number_, "");
    }
  }
  Changed();
}

void Inspector::SelectBlock(std::size_t index) {
  if (index >= blocks_.size() || index == selected_block_) return;
  selected_block_ = index;
  // A cursor in the old block no longer matches what is pictured. The pin stays, as it carries its
  // own block index.
  if (cursor_ && cursor_->block >= 0) cursor_.reset();
  CompareBlock();
  Changed();
}

// The span points into the held copy, which the next ShowFrame may replace, so callers should not
// keep it past that.
std::span<const std::uint8_t> Inspector::block_bytes() const {
  if (selected_block_ >= blocks_.size()) return {};
  return blocks_[selected_block_].shown;
}

std::optional<platform::BlockCounts> Inspector::block_counts() const {
  if (!events_ || selected_block_ >= events_->block_count) return std::nullopt;
  return events_->blocks[selected_block_];
}

void Inspector::PointAtPanel(int x, int y) {
  const PanelHit hit = HitTestPanel(x, y);
  if (hit.kind == PanelHit::Kind::kBlockByte) {
    PointAtBlock(hit.offset);
    return;
  }
  std::optional<std::uint8_t> entry;
  if (hit.kind == PanelHit::Kind::kSwatch) entry = hit.entry;
  // An unchanged entry is not enough to stop here: a cursor left from the picture or a block still
  // has to be cleared.
  if (entry == hovered_entry_ && !cursor_) return;
  hovered_entry_ = entry;
  cursor_.reset();
  Changed();
}

void Inspector::ClickPanel(int x, int y) {
  const PanelHit hit = HitTestPanel(x, y);
  switch (hit.kind) {
    case PanelHit::Kind::kSwatch:
      if (picked_entry_ == hit.entry) {
        picked_entry_.reset();
      } else {
        picked_entry_ = hit.entry;
      }
      Changed();
      return;
    case PanelHit::Kind::kShadeToggle:
      set_shade_changed(!shade_changed_);
      return;
    case PanelHit::Kind::kOffscreenToggle:
      set_show_offscreen(!show_offscreen_);
      return;
    case PanelHit::Kind::kStrip: {
      const auto run = events_ ? RunAt(*events_, StripRect(), strip_span(), x, y) : std::nullopt;
      // A second click on the picked run, or a click where there is no run, leaves nothing picked.
      picked_run_ = run == picked_run_ ? std::nullopt : run;
      zoom_.reset();
      if (picked_run_) zoom_ = MagnifiedAround(events_->runs[*picked_run_], strip_span());
      Changed();
      return;
    }
    case PanelHit::Kind::kMagnifier: {
      // Read before zoom_ is set, so the first click in the default window around a stop fixes
      // that window in place.
      const std::optional<TickSpan> span = magnified();
      if (!events_ || !span) return;
      // The magnifier keeps its place while its runs are picked, one after another.
      zoom_ = span;
      const auto run = RunAt(*events_, MagnifierRect(), *span, x, y);
      picked_run_ = run == picked_run_ ? std::nullopt : run;
      Changed();
      return;
    }
    case PanelHit::Kind::kBlockTab:
      SelectBlock(hit.entry);
      return;
    case PanelHit::Kind::kBlockByte:
      ClickBlock(hit.offset);
      return;
    case PanelHit::Kind::kPinnedStory:
      // Only the count goes up; the redraw comes when set_provenance delivers the lines.
      if (pinned_) ++provenance_asks_;
      return;
    case PanelHit::Kind::kNone:
      return;
  }
}

// The span is at least one tick long, even with no events. Within a frame it covers a whole frame,
// or the events' length if that is longer.
TickSpan Inspector::strip_span() const {
  const platform::Tick length = events_ ? events_->length : 0;
  return {0, std::max<platform::Tick>(mid_frame_ ? std::max(length, platform::kTicksPerFrame)
                                                 : length,
                                      1)};
}

std::optional<platform::Tick> Inspector::stopped_at() const {
  if (!mid_frame_ || !events_) return std::nullopt;
  return events_->length;
}

std::optional<TickSpan> Inspector::magnified() const {
  if (zoom_) return zoom_;
  const std::optional<platform::Tick> stop = stopped_at();
  if (!stop) return std::nullopt;
  // The operations just before the stop, and a little of what is to come.
  const platform::Tick width = kLeastMagnified * 2;
  const platform::Tick end = std::min(*stop + width / 4, strip_span().end);
  // The window is 9,668 ticks wide and runs 2,417 past the stop. On a strip long enough, a stop at
  // 20,000 gives 12,749 to 22,417; a stop at 1,000 would begin below zero, so it gives 0 to 9,668.
  return TickSpan{end > width ? end - width : 0, std::max(end, std::min(width, strip_span().end))};
}

void Inspector::PointerLeft() {
  if (!cursor_ && !hovered_entry_) return;
  cursor_.reset();
  hovered_entry_.reset();
  Changed();
}

void Inspector::set_phase(std::string phase, bool begins_here) {
  if (phase == phase_ && begins_here == phase_begins_here_) return;
  phase_ = std::move(phase);
  phase_begins_here_ = begins_here;
  Changed();
}

void Inspector::set_shade_changed(bool on) {
  if (on == shade_changed_) return;
  shade_changed_ = on;
  Changed();
}

void Inspector::set_show_offscreen(bool on) {
  if (on == show_offscreen_) return;
  show_offscreen_ = on;
  Changed();
}

// Reads the shown bytes, not the newest taken, so the readout agrees with the screen when later
// frames have been taken but not shown.
PixelReadout Inspector::Readout(const Spot& spot) const {
  PixelReadout readout;
  readout.at = spot.at;
  const auto offset = static_cast<std::size_t>(spot.at.y * kWidth + spot.at.x);
  readout.offset = static_cast<std::uint16_t>(offset);
  if (spot.block < 0) {
    readout.index = shown_bytes_[offset];
  } else {
    const HeldBlock& held = blocks_[static_cast<std::size_t>(spot.block)];
    readout.source = held.name;
    // A pinned block can come back smaller than the pinned offset; the byte then reads as 0.
    readout.index = offset < held.shown.size() ? held.shown[offset] : 0;
  }
  readout.entry = palette_[readout.index];
  return readout;
}

std::optional<PixelReadout> Inspector::cursor_pixel() const {
  if (!cursor_ || !has_frame_) return std::nullopt;
  return Readout(*cursor_);
}

std::optional<PixelReadout> Inspector::pinned_pixel() const {
  if (!pinned_ || !has_frame_) return std::nullopt;
  return Readout(*pinned_);
}

std::optional<std::uint8_t> Inspector::described_entry() const {
  if (hovered_entry_) return hovered_entry_;
  if (picked_entry_) return picked_entry_;
  if (const auto cursor = cursor_pixel()) return cursor->index;
  if (const auto pinned = pinned_pixel()) return pinned->index;
  return std::nullopt;
}

}  // namespace host
