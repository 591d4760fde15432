/*
 * Keeps an inspector model fed with frames while its panel is shown, and sends the panel's pixels
 * to the page when they may differ from those sent last. Take hands the model a frame; Show sets
 * the phase, shows the frame and redraws if the model's version has moved. The pointer methods
 * only change the model and report whether that version moved, so their effect reaches the panel
 * at the next Show. Mark and Counts read the model without making one.
 */
#include "host/web/page_inspector.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "host/inspector/inspector_panel.h"
#include "platform/clock.h"

namespace host {

namespace {

// The page's side, in web/page/script/: whether the panel is shown, and its pixels.
EM_JS(void, InspectingOnPage, (int shown), { Module.vga.inspecting(shown != 0); });
// The subarray is a view of the module's heap, not a copy, so the page must use or copy the pixels
// before this call returns. Each pixel takes four bytes.
EM_JS(void, PanelOnPage, (const std::uint8_t* pixels, int width, int height),
      { Module.vga.panel(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height); });

}  // namespace

// Callers check shown_ first, which is what keeps a run that never shows the panel from making a
// model.
Inspector& PageInspector::model() {
  if (!model_) model_ = std::make_unique<Inspector>();
  return *model_;
}

void PageInspector::Toggle() {
  shown_ = !shown_;
  // Shown again, the panel is drawn whole.
  drawn_ = false;
  Announce();
}

void PageInspector::Announce() const {
  InspectingOnPage(shown_ ? 1 : 0);
}

void PageInspector::Take(const platform::Frame& frame) {
  if (shown_) model().TakeFrame(frame);
}

void PageInspector::Show(const platform::Frame& frame, const std::string& phase,
                         bool part_begins) {
  if (!shown_) return;
  Inspector& inspector = model();
  inspector.set_phase(phase, part_begins);
  inspector.ShowFrame(frame);
  // drawn_ is tested as well as the version: drawn_version_ starts at 0 and survives a Toggle, so
  // a match alone does not prove that the page has this picture.
  if (drawn_ && inspector.version() == drawn_version_) return;
  panel_.resize(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
  DrawInspectorPanel(inspector, panel_.data(), kPanelWidth, PixelOrder::kRgbaBytes);
  PanelOnPage(reinterpret_cast<const std::uint8_t*>(panel_.data()), kPanelWidth, kPanelHeight);
  drawn_version_ = inspector.version();
  drawn_ = true;
}

void PageInspector::Mark(std::uint32_t* pixels, std::size_t pitch, const PictureRect& place) const {
  if (shown_ && model_ && model_->shade_changed()) {
    TintChanged(pixels, pitch, place, model_->changed_mask());
  }
}

bool PageInspector::PointAtPicture(int x, int y, int width, int height, bool click) {
  if (!shown_) return false;
  Inspector& inspector = model();
  const std::uint64_t before = inspector.version();
  // The rectangle starts at 0, 0 because x and y are relative to the picture; a point outside it
  // gives no pixel and counts as the pointer leaving.
  const std::optional<PixelPoint> pixel = PicturePixelAt(x, y, {0, 0, width, height});
  if (!pixel) {
    inspector.PointerLeft();
  } else {
    inspector.PointAtPixel(pixel);
    if (click) inspector.ClickPixel(*pixel);
  }
  return inspector.version() != before;
}

bool PageInspector::PointAtPanel(int x, int y, bool click) {
  if (!shown_) return false;
  Inspector& inspector = model();
  const std::uint64_t before = inspector.version();
  if (x < 0 || y < 0) {
    inspector.PointerLeft();
  } else {
    inspector.PointAtPanel(x, y);
    if (click) inspector.ClickPanel(x, y);
  }
  return inspector.version() != before;
}

const char* PageInspector::Counts() const {
  static char text[1200];
  text[0] = '\0';
  if (!model_ || !model_->has_frame() || !model_->events()) return text;
  const platform::FrameEvents& events = *model_->events();
  const platform::FrameCounts& c = events.counts;
  const int entries = events.DacEntriesWritten();
  // The cast makes each argument match %llu, whatever type std::uint64_t is on the platform.
  const auto number = [](std::uint64_t value) { return static_cast<unsigned long long>(value); };
  std::snprintf(
      text, sizeof text,
      "frame=%llu video_bytes_read=%llu video_bytes_written=%llu block_bytes_moved=%llu "
      "dac_writes=%llu dac_reads=%llu keyboard_reads=%llu status_reads=%llu waits=%llu "
      "dac_entries=%d work_us=%llu wait_us=%llu runs=%u",
      number(model_->frame_number()), number(c.video_bytes_read), number(c.video_bytes_written),
      number(c.block_bytes_moved), number(c.dac_writes), number(c.dac_reads),
      number(c.keyboard_reads), number(c.status_reads), number(c.waits), entries,
      number(platform::TicksToMicroseconds(events.work_ticks())),
      number(platform::TicksToMicroseconds(events.wait_ticks)), unsigned{events.run_count});
  // The program's blocks, as --events names their columns.
  std::size_t used = std::strlen(text);
  // Both counts bound the loop, since each pass reads an events block and a model name at the same
  // index.
  for (std::uint32_t i = 0; i < events.block_count && i < model_->block_count(); ++i) {
    const platform::BlockCounts& b = events.blocks[i];
    const char* name = model_->block_name(i).c_str();
    const int wrote = std::snprintf(text + used, sizeof text - used,
                                    " %s_bytes_changed=%llu %s_bytes_moved_in=%llu"
                                    " %s_bytes_moved_out=%llu",
                                    name, number(b.bytes_changed), name, number(b.bytes_moved_in),
                                    name, number(b.bytes_moved_out));
    // snprintf returns the length it wanted: with 100 bytes left, 99 fits beside the terminator
    // and 100 was cut. Stopping there keeps used below the buffer's size, so the subtraction
    // cannot wrap.
    if (wrote < 0 || static_cast<std::size_t>(wrote) >= sizeof text - used) break;
    used += static_cast<std::size_t>(wrote);
  }
  return text;
}

}  // namespace host
