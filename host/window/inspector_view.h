// The window's inspector: the panel (host/inspector/) at the window's right edge, beside the
// picture and never over it, scaled by a whole number; the picture fits the rest. Opened, a
// window of its own size grows by the panel's width (and to the panel's height); a maximised
// or fullscreen one keeps its size and the picture's area shrinks. Closed, the window gives
// the width back. Both ways of drawing the window lay out by LayOut and draw the panel from
// here; no SDL in this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/inspector/inspector.h"
#include "host/picture/picture_geometry.h"
#include "host/run/host_options.h"

namespace host {

// Where the picture and the panel go in a window's pixels.
struct WindowLayout {
  PictureRect picture;  // the picture's place in its area, the window's left part
  int picture_area_width = 0;
  PictureRect panel;  // empty while the inspector is closed
  int panel_scale = 0;
};

// The layout of a window `width` x `height` with a panel scaled `panel_scale` (0: none): the
// panel at the top of the right edge, the picture fitted to the rest.
WindowLayout LayOutWindow(int width, int height, int panel_scale, bool aspect_correct,
                          bool integer_scaling);

// The panel's scale for a window that keeps its size: the largest whole number whose panel is
// no taller than the window and either no wider than the picture's area left beside it or
// leaving that area 960 pixels (the picture at three times) or more; at least 1.
int PanelScaleWithin(int width, int height);

struct WindowSize {
  int width = 0;
  int height = 0;
};

class InspectorView {
 public:
  explicit InspectorView(const WindowOptions& options) : options_(options) {}

  bool open() const { return scale_ > 0; }
  int scale() const { return scale_; }
  // Opens the panel: in a window of `window` size that grows, by as much as the desktop's
  // `usable_width` leaves room for (at least the panel at 1:1), returning the window's new
  // size; in one that keeps its size (`grows` false), fitted into it, returning its size.
  WindowSize Open(WindowSize window, int usable_width, bool grows);
  // Closes it, returning the window's size without the panel (the same where it keeps it).
  WindowSize Close(WindowSize window, bool grows);
  // The window's size has changed: the panel shrinks where it no longer fits.
  void Resized(WindowSize window);

  WindowLayout LayOut(int width, int height) const {
    return LayOutWindow(width, height, scale_, options_.aspect_correct, options_.integer_scaling);
  }

  // The frames and the pointer, passed on to the model while the panel is open; the part of
  // the show is the player's, which sees every frame.
  void TakeFrame(const platform::Frame& frame);
  void ShowFrame(const platform::Frame& frame, const std::string& phase, bool part_begins);
  // The pointer at (x, y) in a window of `window` size; `click` for a press of its first button.
  void Pointer(int x, int y, bool click, WindowSize window);
  void PointerLeft();

  // Changes whenever what the window shows of the inspector does: opened or closed, rescaled,
  // or anything the panel or the tint shows.
  std::uint64_t version() const { return version_ + inspector_.version(); }
  // The changed pixels to shade in the picture; empty when none are to be.
  std::span<const std::uint8_t> tint_mask() const;
  // The panel's pixels, kPanelWidth x kPanelHeight 0xAARRGGBB words, drawn anew when changed.
  const std::uint32_t* PanelPixels();
  // Draws the panel's column of `layout` into window pixels (row y at pixels + y * pitch, the
  // window `height` rows tall): the panel scaled, the background below it.
  void DrawPanelInto(std::uint32_t* pixels, std::size_t pitch, int height,
                     const WindowLayout& layout);

  Inspector& model() { return inspector_; }
  const Inspector& model() const { return inspector_; }

 private:
  const WindowOptions& options_;
  Inspector inspector_;
  int scale_ = 0;
  // The window's size added for the panel, given back when it closes.
  WindowSize added_{};
  std::uint64_t version_ = 0;
  std::vector<std::uint32_t> panel_;
  std::uint64_t drawn_version_ = ~std::uint64_t{0};
};

}  // namespace host
