/*
 * Keeps the inspector panel's size and pixels in step with a window, and steers the pointer to it.
 * One number, the scale, holds the state: zero means closed, and then frames and pointer moves are
 * dropped before they reach the model. Opening, closing and shrinking set the scale and raise a
 * version; the layout worked out from that scale decides both where a pointer position lands and
 * which column of the window is painted. Panel pixels are drawn once at 1:1 and enlarged only
 * while being copied.
 */
#include "host/window/inspector_view.h"

#include <algorithm>
#include <cstring>

#include "host/inspector/inspector_panel.h"

namespace host {

WindowLayout LayOutWindow(int width, int height, int panel_scale, bool aspect_correct,
                          bool integer_scaling) {
  WindowLayout layout;
  layout.panel_scale = std::max(panel_scale, 0);
  // Clipped to the window, so a window narrower than the panel leaves the picture an area of width
  // 0, never a negative one.
  const int panel_width = std::min(kPanelWidth * layout.panel_scale, std::max(width, 0));
  layout.picture_area_width = std::max(width, 0) - panel_width;
  if (panel_width > 0) {
    layout.panel = {layout.picture_area_width, 0, panel_width,
                    std::min(kPanelHeight * layout.panel_scale, std::max(height, 0))};
  }
  layout.picture = FitPicture(layout.picture_area_width, height, aspect_correct, integer_scaling);
  return layout;
}

int PanelScaleWithin(int width, int height) {
  // No wider than the picture's area beside it, or, on a screen wide enough, as large as
  // leaves the picture three times its own width.
  int scale = 1;
  for (int larger = 2; kPanelHeight * larger <= height; ++larger) {
    const int panel = kPanelWidth * larger;
    // Both tests must fail to stop the search. In a window 2560 wide, a panel of 1500 passes
    // because 1060 pixels are left; one of 1700 stops it, with 860 left. Scale 1 is returned
    // untested.
    if (2 * panel > width && width - panel < 3 * 320) break;
    scale = larger;
  }
  return scale;
}

WindowSize InspectorView::Open(WindowSize window, int usable_width, bool grows) {
  if (open()) return window;
  ++version_;
  if (!grows) {
    scale_ = PanelScaleWithin(window.width, window.height);
    // Nothing was added, so a later Close that may shrink the window takes nothing off for the
    // panel.
    added_ = {};
    return window;
  }
  scale_ = std::max(
      1, std::min(window.height / kPanelHeight, (usable_width - window.width) / kPanelWidth));
  // Height is added only when the window is shorter than the panel at 1:1; any larger scale was
  // already limited by the window's height.
  added_ = {kPanelWidth * scale_, std::max(0, kPanelHeight * scale_ - window.height)};
  return {window.width + added_.width, window.height + added_.height};
}

WindowSize InspectorView::Close(WindowSize window, bool grows) {
  if (!open()) return window;
  ++version_;
  scale_ = 0;
  if (!grows) return window;
  // Where the window was resized meanwhile, the panel's width still goes; never below the
  // window's least size.
  return {std::max(320, window.width - added_.width), std::max(200, window.height - added_.height)};
}

// Only ever shrinks the scale; added_ stays as Open set it, so Close still takes off the full
// width given then.
void InspectorView::Resized(WindowSize window) {
  if (!open()) return;
  if (scale_ <= PanelScaleWithin(window.width, window.height) || scale_ == 1) return;
  scale_ = PanelScaleWithin(window.width, window.height);
  ++version_;
}

void InspectorView::TakeFrame(const platform::Frame& frame) {
  if (open()) inspector_.TakeFrame(frame);
}

void InspectorView::ShowFrame(const platform::Frame& frame, const std::string& phase,
                              bool part_begins) {
  if (!open()) return;
  inspector_.set_phase(phase, part_begins);
  inspector_.ShowFrame(frame);
}

void InspectorView::Pointer(int x, int y, bool click, WindowSize window) {
  if (!open()) return;
  const WindowLayout layout = LayOut(window.width, window.height);
  if (x >= layout.picture_area_width) {
    // An open panel has a scale of at least 1, so the division is sound.
    const int px = (x - layout.panel.x) / scale_;
    const int py = (y - layout.panel.y) / scale_;
    if (click) {
      inspector_.ClickPanel(px, py);
    }
    inspector_.PointAtPanel(px, py);
    return;
  }
  const std::optional<PixelPoint> pixel = PicturePixelAt(x, y, layout.picture);
  inspector_.PointAtPixel(pixel);
  if (click && pixel) inspector_.ClickPixel(*pixel);
}

void InspectorView::PointerLeft() {
  if (open()) inspector_.PointerLeft();
}

std::span<const std::uint8_t> InspectorView::tint_mask() const {
  if (!open() || !inspector_.shade_changed()) return {};
  return inspector_.changed_mask();
}

const std::uint32_t* InspectorView::PanelPixels() {
  if (panel_.empty()) panel_.resize(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
  // Compared with the model's version, not the view's: a new scale alone leaves these unscaled
  // pixels valid. The starting value of all ones makes the first call draw.
  if (drawn_version_ != inspector_.version()) {
    DrawInspectorPanel(inspector_, panel_.data(), kPanelWidth, PixelOrder::kArgbWords);
    drawn_version_ = inspector_.version();
  }
  return panel_.data();
}

void InspectorView::DrawPanelInto(std::uint32_t* pixels, std::size_t pitch, int height,
                                  const WindowLayout& layout) {
  // A panel with any width has a scale of at least 1, so this also guards the divisions below.
  if (layout.panel.width <= 0) return;
  const std::uint32_t* panel = PanelPixels();
  const int scale = layout.panel_scale;
  const std::uint32_t background = 0xFF000000u | kPanelBackground;
  // Below the panel, its background, and the rule down its left edge.
  const std::uint32_t rule = panel[static_cast<std::size_t>(kPanelHeight - 1) * kPanelWidth];
  const auto width = static_cast<std::size_t>(layout.panel.width);
  const std::uint32_t* below = nullptr;  // the first row below the panel, once made
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row =
        pixels + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(layout.panel.x);
    const int source_y = y / scale;
    if (y >= layout.panel.height || source_y >= kPanelHeight) {
      if (below != nullptr) {
        std::memcpy(row, below, width * sizeof(std::uint32_t));
        continue;
      }
      std::fill_n(row, width, background);
      std::fill_n(row, std::min(scale, layout.panel.width), rule);
      below = row;
      continue;
    }
    const std::uint32_t* source = panel + static_cast<std::size_t>(source_y) * kPanelWidth;
    // A source row is scaled once; the window rows that repeat it copy it.
    if (scale == 1) {
      std::memcpy(row, source, width * sizeof(std::uint32_t));
    } else if (y % scale == 0) {
      for (std::size_t x = 0; x < width; ++x) row[x] = source[x / static_cast<std::size_t>(scale)];
    } else {
      // Needs rows drawn from the top down: at scale 3, rows 1 and 2 each copy the row above,
      // which began with row 0.
      std::memcpy(row, row - pitch, width * sizeof(std::uint32_t));
    }
  }
}

}  // namespace host
