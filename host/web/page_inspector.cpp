#include "host/web/page_inspector.h"

#include <emscripten.h>

#include <optional>

#include "host/inspector/inspector_panel.h"
#include "platform/clock.h"

namespace host {

namespace {

// The page's side, in vga.js: whether the panel is shown, and its pixels.
EM_JS(void, InspectingOnPage, (int shown), { Module.vga.inspecting(shown != 0); });
EM_JS(void, PanelOnPage, (const std::uint8_t* pixels, int width, int height), {
  Module.vga.panel(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});

}  // namespace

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

void PageInspector::Announce() const { InspectingOnPage(shown_ ? 1 : 0); }

void PageInspector::Take(const platform::Frame& frame) {
  if (shown_) model().TakeFrame(frame);
}

void PageInspector::Show(const platform::Frame& frame, std::uint32_t* picture) {
  if (!shown_) return;
  Inspector& inspector = model();
  inspector.ShowFrame(frame);
  if (inspector.shade_changed()) {
    TintChanged(picture, platform::kScreenWidth,
                {0, 0, static_cast<int>(platform::kScreenWidth),
                 static_cast<int>(platform::kScreenHeight)},
                inspector.changed_mask());
  }
  if (drawn_ && inspector.version() == drawn_version_) return;
  panel_.resize(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
  DrawInspectorPanel(inspector, panel_.data(), kPanelWidth, PixelOrder::kRgbaBytes);
  PanelOnPage(reinterpret_cast<const std::uint8_t*>(panel_.data()), kPanelWidth, kPanelHeight);
  drawn_version_ = inspector.version();
  drawn_ = true;
}

bool PageInspector::PointAtPicture(int x, int y, int width, int height, bool click) {
  if (!shown_) return false;
  Inspector& inspector = model();
  const std::uint64_t before = inspector.version();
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

std::string PageInspector::Counts() const {
  if (!model_ || !model_->has_frame() || !model_->events()) return {};
  const platform::FrameEvents& events = *model_->events();
  const platform::FrameCounts& c = events.counts;
  std::string text = "frame=" + std::to_string(model_->frame_number());
  const auto word = [&](const char* name, std::uint64_t value) {
    text += ' ';
    text += name;
    text += '=';
    text += std::to_string(value);
  };
  word("video_read", c.video_bytes_read);
  word("video_written", c.video_bytes_written);
  word("block_moved", c.block_bytes_moved);
  word("dac_writes", c.dac_writes);
  word("dac_reads", c.dac_reads);
  word("keyboard_reads", c.keyboard_reads);
  word("status_reads", c.status_reads);
  word("waits", c.waits);
  word("work_us", platform::TicksToMicroseconds(events.work_ticks()));
  word("wait_us", platform::TicksToMicroseconds(events.wait_ticks));
  return text;
}

}  // namespace host
